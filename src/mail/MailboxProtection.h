// The protection side of one mailbox's conversion: the source's password
// questions, the destination that takes the source's protection, and the
// report of messages of a protected source that end up unprotected.
//
// One `MailboxProtection` per mailbox, on the converting thread; it keeps the
// passwords it was given (wiped when it goes) and must outlive both opened
// databases, whose password questions refer to it.
#pragma once

#include <string>

#include "qdb/Password.h"

namespace qdb {
class TQDB;
}

namespace mail {

class MigrationUi;

// A password kept while mailboxes are open, wiped from memory when it goes.
struct KeptPassword {
  qdb::TPassword text;
  KeptPassword() = default;
  ~KeptPassword() { qdb::WipePassword(text); }
  KeptPassword(const KeptPassword&) = delete;
  KeptPassword& operator=(const KeptPassword&) = delete;
};

// Opens the 3.5 mailbox `sourcePath` read-only in `source`. A protected one
// asks `ui` for its password and, after a wrong one, asks again, three
// answers in all; the third wrong one raises the database's invalid-password
// error, and no answer raises "No password was given for %s". True when the
// file asked for a password (it is protected).
// `acceptedPassword`, when given, receives the password the file took.
bool OpenSourceMailbox(qdb::TQDB& source, const std::string& sourcePath, MigrationUi& ui,
                       qdb::TPassword* acceptedPassword = nullptr);

// Opens the mailbox file `path` read-only in `source` with `password`,
// without asking: a rescued mailbox, whose password was asked for already.
void OpenMailboxWithPassword(qdb::TQDB& source, const std::string& path,
                             const qdb::TPassword& password);

// Gives the destination mailbox `dest` the password question a run gives
// it: a protected one (written so by an earlier run) is opened with the
// password its source took, `sourcePassword`, or, when that is empty, with
// the user's answer through `ui`. Both must outlive the opening of `dest`.
// `given`, when not null, receives the password handed to `dest`.
void SetDestinationPasswordQuestion(qdb::TQDB& dest, MigrationUi& ui,
                                    const qdb::TPassword& sourcePassword,
                                    qdb::TPassword* given = nullptr);

class MailboxProtection {
 public:
  MailboxProtection() = default;
  MailboxProtection(const MailboxProtection&) = delete;
  MailboxProtection& operator=(const MailboxProtection&) = delete;

  // Opens `readPath` read-only in `source`: with `readPassword` when given
  // (a rescued copy of a source whose password was asked already), else
  // asking `ui` as OpenSourceMailbox does. The password it took is kept.
  void OpenSource(qdb::TQDB& source, const std::string& readPath, MigrationUi& ui,
                  const qdb::TPassword* readPassword);
  // Before `dest` is opened: its password question (SetDestinationPasswordQuestion).
  void AskForDestination(qdb::TQDB& dest, MigrationUi& ui);
  // After `dest` is opened. Only a mailbox made now takes the source's
  // protection, when `keepProtection`; an existing one keeps its own.
  void ProtectNewDestination(const qdb::TQDB& source, qdb::TQDB& dest, bool keepProtection);
  // The password `dest` is written with; empty when it is not protected.
  const qdb::TPassword& DestinationPassword() const { return dest_.text; }
  // Tells `ui` when messages of a protected source went into an
  // unprotected `destPath`.
  void ReportUnprotected(MigrationUi& ui, const std::string& destPath) const;

 private:
  KeptPassword source_;
  KeptPassword dest_;
  bool unprotects_ = false;
};

}  // namespace mail
