// The conversion of one 3.5 mailbox file (".trm") into one 3.6 mailbox file
// (".kmx"), message by message, with its progress shown through the run's
// user interface and three summary lines for "Mailboxes.txt".
#pragma once

#include <memory>
#include <string>

#include "mail/DamagedMailbox.h"
#include "mail/EncodedMessages.h"
#include "mail/MailboxProtection.h"
#include "platform/Env.h"

namespace platform {
class StringList;
}

namespace mail {

class AttachmentLookup;
class MigrationUi;

struct MailboxOptions {
  // Convert from the first message, in place of what earlier runs converted
  // from the source (RemoveEarlierConversions).
  bool restart = false;
  // Only a source that changed since an earlier run converted it is
  // converted as `restart` would: a restart cut short is taken up again.
  bool restartChanged = false;
  // Write the mailbox of a protected source protected with the same password.
  bool keepProtection = false;
  // Where attachment files are looked for; null: as the message names them.
  const AttachmentLookup* attachments = nullptr;
  // Messages are made ready on a second thread while the ones before them
  // are written, when ReadAheadPays says so.
  ReadAheadBatches readAhead;
  // The new mailbox file is read back before it replaces the old one and
  // must hold every message as written (WrittenMessages); else the old file
  // stays and the mailbox fails.
  bool checkWritten = true;
  // What the mailboxes and attachment files are opened through; it outlives
  // the run (which sets it: app::RunRequest::env).
  platform::Env* env = &platform::Env::Default();
};

// Converts `sourcePath` into `destPath`. Never passes an error on: a failure
// is reported through `ui` with the source and destination named, the
// destination keeps the messages converted before it, and no summary lines
// are added for the mailbox. The destination remembers how far the
// conversion got (ConversionRecord.h): a mailbox converted in full before is
// skipped, one cut short is continued after its last converted message.
// RunStopped passes on when the user asks to stop. Attachment files are
// looked for through `options.attachments` when given (those found elsewhere
// are told to `ui`), else as written.
void ConvertMailbox(const std::string& sourcePath, const std::string& destPath,
                    platform::StringList& mailboxSummary, MigrationUi& ui,
                    const MailboxOptions& options = {});

// Rescues the damaged mailbox `sourcePath` (IsDamagedMailboxError) as a run
// does: a protected one asks `ui` for its password, as many answers as any
// protected mailbox gets. Null when nothing can be rescued: the damage then
// fails the mailbox. For a protected file `protectedFile` is set and
// `password` receives the password it took.
std::unique_ptr<RescuedMailbox> RescueDamagedMailbox(platform::Env& env,
                                                     const std::string& sourcePath, MigrationUi& ui,
                                                     KeptPassword& password, bool& protectedFile);

// The text of the message box for a mailbox that failed.
std::string MailboxErrorText(const std::string& message, const std::string& sourcePath,
                             const std::string& destPath);

}  // namespace mail
