#include "mail/MessageCopy.h"

#include <charconv>
#include <utility>

#include "mail/DamagedMessage.h"
#include "mail/EncodedMessages.h"
#include "mail/MailboxConversion.h"
#include "mail/MailboxResume.h"
#include "mail/MigrationUi.h"
#include "mail/ProgressText.h"
#include "mail/WrittenMessages.h"
#include "qdb/QDB.h"

namespace mail {

namespace {

// What a run says of a message it passes over.
std::string UnreadableMessageText(const std::string& sourcePath, const std::string& what) {
  return sourcePath + ": " + what + ": the message could not be read and was not converted";
}

}  // namespace

CopyEnd CopyMessages(qdb::TQDB& source, qdb::TQDB& dest, const std::string& sourcePath,
                     MailboxResume& resume, WrittenMessages* writtenMessages, MigrationUi& ui,
                     const MailboxOptions& options) {
  const int32_t count = source.Count();
  const int32_t start = resume.Start();
  // A new mailbox starts from an empty bar; one continued from where the
  // messages of earlier runs bring it.
  ui.SetProgressMailbox(sourcePath, count, start);
  const std::string ofCount = OfMessagesText(count);
  std::string progress;  // refilled for every message, so its buffer is kept
  // Ends its reader thread on the way out, before the caller uses the source again.
  EncodedMessages messages(source, start, count, options.attachments,
                           ReadAheadPays(options.readAhead, count - start), options.readAhead);
  for (int32_t i = start; i < count; ++i) {
    EncodedMessage* message = nullptr;
    try {
      message = &messages.Next(ui);
    } catch (const EUnreadableMessage& error) {
      // The message's own bytes are damaged: it is passed over, now and
      // by every later run, which continues after it.
      ui.ProblemReported(UnreadableMessageText(sourcePath, error.what()));
      ui.MessagesPassedOver(sourcePath, 1);
      resume.MessageUnreadable(i);
    }
    if (message != nullptr) {
      std::string key = resume.NextKey();
      dest.AddItem(message->payload, key);
      if (writtenMessages != nullptr) writtenMessages->Add(std::move(key), message->hash);
      resume.MessageWritten(i, message->unread);
    }
    const int32_t converted = i + 1;
    // The bar and its text say what is done: message i + 1 of count.
    char number[16];
    progress.assign(number, std::to_chars(number, number + sizeof number, converted).ptr);
    progress += ofCount;
    ui.SetProgressMessage(converted, progress);
    // The messages converted so far are written back as a sound mailbox
    // that the next run continues.
    if (ui.StopRequested() && converted < count) return CopyEnd::Stopped;
  }
  return CopyEnd::Complete;
}

}  // namespace mail
