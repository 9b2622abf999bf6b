#include "mail/MailboxConversion.h"

#include <charconv>
#include <exception>
#include <new>

#include "mail/MailMessage.h"
#include "mail/MapMessage.h"
#include "mail/MigrationUi.h"
#include "mail/RunStopped.h"
#include "mail/TR3Message.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace mail {

namespace {

// Closes a database however the conversion ends. A read-only source is not
// written; the destination is written back with what it holds, so after a
// failure it keeps the messages converted before it as a sound file.
class OpenDatabase {
 public:
  explicit OpenDatabase(qdb::TQDB& database) : database_(database) {}
  ~OpenDatabase() {
    try {
      database_.SetFileName("");
    } catch (...) {
      // Reported by Close() on the normal path; on the error path the first error is the one shown.
    }
  }
  void Close() { database_.SetFileName(""); }
  OpenDatabase(const OpenDatabase&) = delete;
  OpenDatabase& operator=(const OpenDatabase&) = delete;

 private:
  qdb::TQDB& database_;
};

// Releases the lists of both records however the message ends.
class MessageRecords {
 public:
  MessageRecords() {
    tr3m_Reset(source);
    mm_Reset(target);
  }
  ~MessageRecords() { Dispose(); }
  void Dispose() noexcept {
    tr3m_Dispose(source);
    mm_Dispose(target);
  }
  MessageRecords(const MessageRecords&) = delete;
  MessageRecords& operator=(const MessageRecords&) = delete;

  cTR3Message source;
  cMailMessage target;
};

// Raised from the password question when the user gives none.
struct PasswordCancelled {};

}  // namespace

bool OpenSourceMailbox(qdb::TQDB& source, const std::string& sourcePath, MigrationUi& ui) {
  constexpr int kPasswordAnswers = 3;
  int answers = 0;
  bool asked = false;
  source.SetReadOnly(true);
  source.OnDemandPassword = [&ui, &answers, &asked](qdb::TQDB& sender, qdb::TPassword& password) {
    asked = true;
    std::string answer;
    const bool given = ui.RequestPassword(sender.FileName(), answer);
    if (given) password = answer;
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
      if (answers >= kPasswordAnswers) throw;
    } catch (const PasswordCancelled&) {
      // After a wrong answer, the wrong answer is what failed the mailbox.
      if (answers > 0) throw qdb::EQDBInvalidPW(std::string(qdb::kMsgInvalidPassword));
      throw platform::Exception(
          platform::FormatMessage("No password was given for %s", sourcePath));
    }
  }
}

namespace {

void ConvertMessages(const std::string& sourcePath, const std::string& destPath,
                     platform::StringList& mailboxSummary, MigrationUi& ui,
                     const AttachmentLookup* attachments) {
  // Every message is read once and written once: a cache would only copy them.
  qdb::TQDB source;
  source.SetCacheSize(0);
  OpenSourceMailbox(source, sourcePath, ui);
  OpenDatabase sourceOpen(source);

  // A new mailbox is readable by no more users than its source.
  const platform::NewFilePermissionLimit limit(sourcePath);
  qdb::TQDB dest;
  dest.SetCacheSize(0);
  dest.SetFileName(destPath);
  OpenDatabase destOpen(dest);

  const int32_t count = source.Count();
  ui.SetProgressMailbox(sourcePath, count);
  int unread = 0;
  MessageRecords records;
  const AttachmentHandling attachmentHandling{
      attachments, [&ui](const std::string& path) { ui.AttachmentMissing(path); },
      [&ui](const std::string& written, const std::string& used) {
        ui.AttachmentFoundElsewhere(written, used);
      }};
  platform::MemoryStream item;
  platform::MemoryStream payload;
  const std::string ofCount = " of " + std::to_string(count) + " messages";
  std::string progress;  // refilled for every message, so its buffer is kept
  for (int32_t i = 0; i < count; ++i) {
    char number[16];
    progress.assign(number, std::to_chars(number, number + sizeof number, i + 1).ptr);
    progress += ofCount;
    ui.SetProgressMessage(i, progress);
    item.SetSize(0);  // emptied, not released: one buffer serves every message
    source.SetItemIndex(i);
    source.GetItem(item);
    tr3m_Decode(records.source, item, true);
    MapMessage(records.source, records.target, attachmentHandling);
    if (!records.source.Flag2) ++unread;
    mm_Encode(records.target, payload);
    dest.AddItem(payload, std::to_string(dest.Count()));
    records.Dispose();
    if (ui.StopRequested()) {
      // The messages converted so far are written back as a sound mailbox.
      sourceOpen.Close();
      destOpen.Close();
      ui.MailboxStopped(destPath, i + 1);
      throw RunStopped();
    }
  }

  sourceOpen.Close();
  destOpen.Close();
  mailboxSummary.Add(destPath);
  mailboxSummary.Add(std::to_string(unread));
  mailboxSummary.Add(std::to_string(count));
  ui.MailboxConverted(destPath, count);
}

}  // namespace

std::string MailboxErrorText(const std::string& message, const std::string& sourcePath,
                             const std::string& destPath) {
  std::string text = "'";
  text += platform::ReplaceAll(message, "'", "''");
  text += "' has occured in ConvertMailbox ()\r\nSrc: ";
  text += sourcePath;
  text += "\r\nDst: ";
  text += destPath;
  return text;
}

void ConvertMailbox(const std::string& sourcePath, const std::string& destPath,
                    platform::StringList& mailboxSummary, MigrationUi& ui,
                    const AttachmentLookup* attachments) {
  std::string message;
  try {
    ConvertMessages(sourcePath, destPath, mailboxSummary, ui, attachments);
    return;
  } catch (const RunStopped&) {
    throw;
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
  } catch (const std::exception& error) {
    message = error.what();
  }
  ui.MailboxFailed(sourcePath, message);
  ui.ShowMessage(MailboxErrorText(message, sourcePath, destPath));
}

}  // namespace mail
