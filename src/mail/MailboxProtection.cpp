#include "mail/MailboxProtection.h"

#include "mail/MessageItemLimit.h"
#include "mail/MigrationUi.h"
#include "platform/Exceptions.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace mail {

namespace {

// Raised from the password question when the user gives none.
struct PasswordCancelled {};

}  // namespace

bool OpenSourceMailbox(qdb::TQDB& source, const std::string& sourcePath, MigrationUi& ui,
                       qdb::TPassword* acceptedPassword) {
  const int answersAllowed = ui.PasswordAnswersAllowed();
  int answers = 0;
  bool asked = false;
  source.SetReadOnly(true);
  source.SetItemSizeLimit(kLargestMessageItem);
  source.OnDemandPassword = [&ui, &answers, &asked, acceptedPassword](qdb::TQDB& sender,
                                                                      qdb::TPassword& password) {
    asked = true;
    std::string answer;
    const bool given = ui.RequestPassword(sender.FileName(), answer);
    if (given) password = answer;
    // The last answer is the one the file accepted when it opens.
    if (given && acceptedPassword != nullptr) *acceptedPassword = answer;
    qdb::WipePassword(answer);
    if (!given) throw PasswordCancelled();
    ++answers;
  };
  // The question refers to this call's counts: it goes with the call.
  struct ForgetQuestion {
    qdb::TQDB& source;
    ~ForgetQuestion() { source.OnDemandPassword = nullptr; }
  } forget{source};
  for (;;) {
    try {
      source.SetFileName(sourcePath);
      return asked;
    } catch (const qdb::EQDBInvalidPW&) {
      if (answers >= answersAllowed) throw;
      ui.PasswordRefused(sourcePath);
    } catch (const PasswordCancelled&) {
      // After a wrong answer, the wrong answer is what failed the mailbox.
      if (answers > 0) throw qdb::EQDBInvalidPW(std::string(qdb::kMsgInvalidPassword));
      const std::string remedy = ui.PasswordRemedy();
      throw platform::Exception(
          platform::FormatMessage("No password was given for %s", sourcePath) +
          (remedy.empty() ? "" : ": " + remedy));
    }
  }
}

void OpenMailboxWithPassword(qdb::TQDB& source, const std::string& path,
                             const qdb::TPassword& password) {
  source.SetReadOnly(true);
  source.SetItemSizeLimit(kLargestMessageItem);
  source.OnDemandPassword = [&password](qdb::TQDB&, qdb::TPassword& answer) { answer = password; };
  struct ForgetQuestion {
    qdb::TQDB& source;
    ~ForgetQuestion() { source.OnDemandPassword = nullptr; }
  } forget{source};
  source.SetFileName(path);
}

void SetDestinationPasswordQuestion(qdb::TQDB& dest, MigrationUi& ui,
                                    const qdb::TPassword& sourcePassword, qdb::TPassword* given) {
  // A protected destination (written so by an earlier run) has the source's
  // password; otherwise the user is asked for it.
  dest.OnDemandPassword = [&ui, &sourcePassword, given](qdb::TQDB& sender,
                                                        qdb::TPassword& password) {
    if (!sourcePassword.empty()) {
      password = sourcePassword;
    } else {
      std::string answer;
      if (ui.RequestPassword(sender.FileName(), answer)) password = answer;
      qdb::WipePassword(answer);
    }
    if (given != nullptr) *given = password;
  };
}

void MailboxProtection::OpenSource(qdb::TQDB& source, const std::string& readPath, MigrationUi& ui,
                                   const qdb::TPassword* readPassword) {
  if (readPassword == nullptr) {
    OpenSourceMailbox(source, readPath, ui, &source_.text);
    return;
  }
  source_.text = *readPassword;
  OpenMailboxWithPassword(source, readPath, *readPassword);
}

void MailboxProtection::AskForDestination(qdb::TQDB& dest, MigrationUi& ui) {
  SetDestinationPasswordQuestion(dest, ui, source_.text, &dest_.text);
}

void MailboxProtection::ProtectNewDestination(const qdb::TQDB& source, qdb::TQDB& dest,
                                              bool keepProtection) {
  if (source.IsProtected() && keepProtection && dest.IsNewFile()) {
    dest.SetPassword(source_.text);
    dest_.text = source_.text;
  }
  unprotects_ = source.IsProtected() && !dest.IsProtected();
}

void MailboxProtection::ReportUnprotected(MigrationUi& ui, const std::string& destPath) const {
  if (unprotects_) ui.MailboxUnprotected(destPath);
}

}  // namespace mail
