#include "mail/MailboxConversion.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "mail/ConversionRecord.h"
#include "mail/DamagedMailbox.h"
#include "mail/MailboxProtection.h"
#include "mail/MailboxResume.h"
#include "mail/MessageCopy.h"
#include "mail/MigrationUi.h"
#include "mail/RunStopped.h"
#include "mail/WrittenMessages.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/StringList.h"
#include "qdb/Packing.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace mail {

namespace {

// Closes a database at the end of its scope however the conversion ends, or
// earlier when told. A read-only source is not written; the destination is
// written back with what it holds, so after a failure it keeps the messages
// converted before it as a sound file. A new destination that received
// nothing is not written at all.
class CloseAtEnd {
 public:
  explicit CloseAtEnd(qdb::TQDB& database) : database_(database) {}
  ~CloseAtEnd() { CloseAfterFailure(); }
  // Raises what the write-back meets.
  void Close() { database_.SetFileName(""); }
  // Raises nothing: the failure in hand is the one reported. Tried once:
  // a write-back that failed is not tried again.
  void CloseAfterFailure() noexcept {
    if (closedAfterFailure_) return;
    closedAfterFailure_ = true;
    try {
      if (database_.IsNewFile() && database_.Count() == 0) database_.SetSaveOnClose(false);
      database_.SetFileName("");
    } catch (...) {
    }
  }
  CloseAtEnd(const CloseAtEnd&) = delete;
  CloseAtEnd& operator=(const CloseAtEnd&) = delete;

 private:
  qdb::TQDB& database_;
  bool closedAfterFailure_ = false;
};

enum class MailboxEnd {
  AlreadyConverted,  // converted in full by an earlier run: nothing written
  Converted,         // every message passed
  Stopped,           // the user stopped it; the next run continues
  Failed,            // a failure passes on; the next run continues
};

// The one way a mailbox ends once both databases are open: the conversion
// record written, both databases closed, the outcome told to the user and,
// for a mailbox converted to its end, the summary lines added.
struct MailboxEnding {
  const std::string& sourcePath;
  const std::string& destPath;
  platform::StringList& mailboxSummary;
  MigrationUi& ui;
  qdb::TQDB& dest;
  CloseAtEnd& sourceOpen;
  CloseAtEnd& destOpen;
  MailboxResume& resume;
  const MailboxProtection& protection;
  const WrittenMessages& writtenMessages;
  const bool& writtenChecked;  // set by the destination's write-back
  int32_t sourceCount;

  void End(MailboxEnd end) const {
    if (end == MailboxEnd::Failed) {
      // The messages converted before the failure are kept, and the next
      // run continues after them.
      try {
        resume.Keep(false);
        if (resume.Written() > 0) ui.MailboxKeptBeforeFailure(destPath, resume.Written());
        if (resume.Converted() > 0) protection.ReportUnprotected(ui, destPath);
      } catch (...) {
        // The failure in hand is the one reported.
      }
      destOpen.CloseAfterFailure();
      sourceOpen.CloseAfterFailure();
      return;
    }
    if (end == MailboxEnd::AlreadyConverted) {
      dest.SetReadOnly(true);
    } else {
      resume.Keep(end == MailboxEnd::Converted);
    }
    sourceOpen.Close();
    destOpen.Close();
    // Told once the mailbox stands, checked, in place of the old one.
    if (writtenChecked) {
      ui.MailboxWrittenChecked(destPath, static_cast<int>(writtenMessages.Count()));
    }
    switch (end) {
      case MailboxEnd::AlreadyConverted:
        resume.AddSummary(mailboxSummary, destPath, sourceCount);
        ui.MailboxAlreadyConverted(destPath);
        resume.ReportEarlierUnreadable(ui);
        break;
      case MailboxEnd::Converted:
        resume.AddSummary(mailboxSummary, destPath, sourceCount);
        ui.MailboxConverted(destPath, resume.Written());
        break;
      case MailboxEnd::Stopped:
        // The mailbox stands with the messages converted so far: the list
        // 3.6 reads names it now, as the next run will once it is whole.
        resume.AddSummary(mailboxSummary, destPath, resume.Converted());
        ui.MailboxStopped(destPath, resume.Written());
        break;
      case MailboxEnd::Failed:
        break;
    }
    protection.ReportUnprotected(ui, destPath);
  }
};

// Converts the mailbox `sourcePath`, whose messages are read from the file
// `readPath`: the mailbox itself, or what was rescued of it.
// `readPassword`, when given, opens `readPath` without asking.
void ConvertMessages(const std::string& sourcePath, const std::string& readPath,
                     const std::string& destPath, platform::StringList& mailboxSummary,
                     MigrationUi& ui, const MailboxOptions& options,
                     const qdb::TPassword* readPassword) {
  // The source's index as stored, read before the source is opened and once
  // more after, so that the record holds the index of the messages read.
  const SourceStoredIndex stored = ReadSourceStoredIndex(*options.env, readPath);
  // A source converted in full, as the destination's record proves from its
  // index as stored, is skipped without opening it: a protected one is not
  // asked its password again.
  if (!options.restart) {
    if (const auto done = FindConvertedInFull(*options.env, stored, sourcePath, destPath)) {
      // What a killed run left beside it, say one restarted over it, goes.
      qdb::RemoveAbandonedWorkingFiles(platform::ExtractFilePath(destPath));
      AddMailboxSummary(mailboxSummary, destPath, done->record, done->record.converted);
      ui.MailboxAlreadyConverted(destPath);
      ReportEarlierUnreadable(ui, sourcePath, done->record.unreadable);
      // The destination opened without a password: it is not protected.
      if (done->sourceProtected) ui.MailboxUnprotected(destPath);
      return;
    }
  }
  std::string storedIndex = stored.digest;
  MailboxProtection protection;
  // Every message is read once and written once: a cache would only copy them.
  qdb::TQDB source(*options.env);
  source.SetCacheSize(0);
  protection.OpenSource(source, readPath, ui, readPassword);
  CloseAtEnd sourceOpen(source);
  // Read before a question for the destination's password can change it.
  const bool keepProtection = options.keepProtection || ui.ProtectionKept();
  if (ReadSourceStoredIndex(*options.env, readPath).digest != storedIndex) storedIndex.clear();

  // What a killed run left beside the mailboxes goes before this one is written.
  qdb::RemoveAbandonedWorkingFiles(platform::ExtractFilePath(destPath));

  // A new mailbox is readable by no more users than its source.
  const platform::NewFilePermissionLimit limit(sourcePath);
  // Declared before the mailbox, whose write-back checks the new file against them.
  WrittenMessages writtenMessages;
  bool writtenChecked = false;
  qdb::TQDB dest(*options.env);
  dest.SetCacheSize(0);
  protection.AskForDestination(dest, ui);
  // A mailbox that did not exist appears only when it is written back
  // complete: a run cut short leaves no empty file that looks converted.
  dest.SetCreateOnWriteBack(true);
  dest.SetFileName(destPath);
  CloseAtEnd destOpen(dest);
  protection.ProtectNewDestination(source, dest, keepProtection);
  if (options.checkWritten) {
    dest.BeforePutInPlace = [&](const std::string& newFile) {
      writtenMessages.Check(*options.env, newFile, destPath, protection.DestinationPassword(),
                            dest.Count());
      writtenChecked = true;
    };
  }

  const int32_t count = source.Count();
  MailboxResume resume(dest, source, sourcePath, destPath, options.restart, options.restartChanged,
                       std::move(storedIndex));
  const MailboxEnding ending{sourcePath, destPath,        mailboxSummary, ui,
                             dest,       sourceOpen,      destOpen,       resume,
                             protection, writtenMessages, writtenChecked, count};
  if (resume.ConvertedBefore()) {
    ending.End(MailboxEnd::AlreadyConverted);
    return;
  }
  if (resume.Start() > 0) ui.MailboxResumed(destPath, resume.Start());
  resume.ReportEarlierUnreadable(ui);

  try {
    const CopyEnd copied =
        CopyMessages(source, dest, sourcePath, resume,
                     options.checkWritten ? &writtenMessages : nullptr, ui, options);
    if (copied == CopyEnd::Stopped) {
      ending.End(MailboxEnd::Stopped);
      throw RunStopped();
    }
  } catch (const RunStopped&) {
    throw;
  } catch (...) {
    ending.End(MailboxEnd::Failed);
    throw;
  }
  ending.End(MailboxEnd::Converted);
  if (ui.StopRequested()) throw RunStopped();
}

}  // namespace

std::unique_ptr<RescuedMailbox> RescueDamagedMailbox(platform::Env& env,
                                                     const std::string& sourcePath, MigrationUi& ui,
                                                     KeptPassword& password, bool& protectedFile) {
  protectedFile = false;
  const int answersAllowed = ui.PasswordAnswersAllowed();
  for (int answers = 0; answers <= answersAllowed; ++answers) {
    try {
      return RescueMailbox(env, sourcePath, protectedFile ? &password.text : nullptr);
    } catch (const qdb::EQDBInvalidPW&) {
      protectedFile = true;
      std::string answer;
      if (answers == answersAllowed || !ui.RequestPassword(sourcePath, answer)) break;
      password.text = answer;
      qdb::WipePassword(answer);
    } catch (...) {
      break;  // nothing to rescue from
    }
  }
  return nullptr;
}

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

namespace {

// Converts `sourcePath`, reading its messages from `readPath`; the text of
// the failure, or nothing when it was converted. RunStopped passes on.
std::optional<std::string> TryConvert(const std::string& sourcePath, const std::string& readPath,
                                      const std::string& destPath,
                                      platform::StringList& mailboxSummary, MigrationUi& ui,
                                      const MailboxOptions& options,
                                      const qdb::TPassword* readPassword = nullptr) {
  try {
    ConvertMessages(sourcePath, readPath, destPath, mailboxSummary, ui, options, readPassword);
    return std::nullopt;
  } catch (const RunStopped&) {
    throw;
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace

void ConvertMailbox(const std::string& sourcePath, const std::string& destPath,
                    platform::StringList& mailboxSummary, MigrationUi& ui,
                    const MailboxOptions& options) {
  auto failure = TryConvert(sourcePath, sourcePath, destPath, mailboxSummary, ui, options);
  if (!failure) return;
  // Losing every message that can still be read would lose data: a damaged
  // mailbox is converted as far as its messages are whole.
  std::unique_ptr<RescuedMailbox> rescued;
  // A protected file's password, asked as for any protected mailbox.
  KeptPassword password;
  bool protectedFile = false;
  if (IsDamagedMailboxError(*failure, sourcePath)) {
    rescued = RescueDamagedMailbox(*options.env, sourcePath, ui, password, protectedFile);
  }
  if (rescued) {
    const std::string text = DamagedMailboxText(sourcePath, *rescued);
    ui.ProblemReported(text);
    ui.ShowMessage(MailboxErrorText(*failure, sourcePath, destPath) + "\r\n" + text);
    failure = TryConvert(sourcePath, rescued->path, destPath, mailboxSummary, ui, options,
                         protectedFile ? &password.text : nullptr);
    if (!failure) {
      ui.MailboxRescued(sourcePath);
      return;
    }
  }
  ui.MailboxFailed(sourcePath, *failure);
  ui.ShowMessage(MailboxErrorText(*failure, sourcePath, destPath));
}

}  // namespace mail
