// The conversion of one 3.5 mailbox file (".trm") into one 3.6 mailbox file
// (".kmx"), message by message, with its progress shown through the run's
// user interface and three summary lines for "Mailboxes.txt".
#pragma once

#include <string>

namespace platform {
class StringList;
}

namespace qdb {
class TQDB;
}

namespace mail {

class AttachmentLookup;
class MigrationUi;

// Converts `sourcePath` into `destPath`. Never passes an error on: a failure
// is reported through `ui` with the source and destination named, the
// destination keeps the messages converted before it, and no summary lines
// are added for the mailbox. Attachment files are looked for through
// `attachments` when given (those found elsewhere are told to `ui`), else
// as written.
void ConvertMailbox(const std::string& sourcePath, const std::string& destPath,
                    platform::StringList& mailboxSummary, MigrationUi& ui,
                    const AttachmentLookup* attachments = nullptr);

// Opens the 3.5 mailbox `sourcePath` read-only in `source`. A protected one
// asks `ui` for its password and, after a wrong one, asks again, three
// answers in all; the third wrong one raises the database's invalid-password
// error, and no answer raises "No password was given for %s". True when the
// file asked for a password (it is protected).
bool OpenSourceMailbox(qdb::TQDB& source, const std::string& sourcePath, MigrationUi& ui);

// The text of the message box for a mailbox that failed.
std::string MailboxErrorText(const std::string& message, const std::string& sourcePath,
                             const std::string& destPath);

}  // namespace mail
