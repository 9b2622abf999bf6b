#include "mail/MailboxConversion.h"

#include <charconv>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "mail/ConversionRecord.h"
#include "mail/DamagedMailbox.h"
#include "mail/DamagedMessage.h"
#include "mail/EncodedMessages.h"
#include "mail/MessageItemLimit.h"
#include "mail/MigrationUi.h"
#include "mail/ProgressText.h"
#include "mail/RunStopped.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/StringList.h"
#include "qdb/Packing.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace mail {

namespace {

// Closes a database however the conversion ends. A read-only source is not
// written; the destination is written back with what it holds, so after a
// failure it keeps the messages converted before it as a sound file. A new
// destination that received nothing is not written at all.
class OpenDatabase {
 public:
  explicit OpenDatabase(qdb::TQDB& database) : database_(database) {}
  ~OpenDatabase() {
    try {
      if (database_.IsNewFile() && database_.Count() == 0) database_.SetSaveOnClose(false);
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

void SetDestinationPasswordQuestion(qdb::TQDB& dest, MigrationUi& ui,
                                    const qdb::TPassword& sourcePassword) {
  // A protected destination (written so by an earlier run) has the source's
  // password; otherwise the user is asked for it.
  dest.OnDemandPassword = [&ui, &sourcePassword](qdb::TQDB& sender, qdb::TPassword& password) {
    if (!sourcePassword.empty()) {
      password = sourcePassword;
      return;
    }
    std::string answer;
    if (ui.RequestPassword(sender.FileName(), answer)) password = answer;
    qdb::WipePassword(answer);
  };
}

namespace {

// What a run says of a message it passes over.
std::string UnreadableMessageText(const std::string& sourcePath, const std::string& what) {
  return sourcePath + ": " + what + ": the message could not be read and was not converted";
}

// What a later run says of the messages an earlier one passed over, which
// stay unconverted.
void ReportEarlierUnreadable(MigrationUi& ui, const std::string& sourcePath,
                             const std::vector<int32_t>& positions) {
  if (positions.empty()) return;
  std::string numbers;
  for (const int32_t position : positions) {
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(static_cast<int64_t>(position) + 1);
  }
  ui.ProblemReported(sourcePath + ": " + std::to_string(positions.size()) +
                     (positions.size() == 1 ? " message" : " messages") +
                     " could not be read by an earlier run and " +
                     (positions.size() == 1 ? "was" : "were") + " not converted (message " +
                     numbers + ")");
}

int32_t Written(const ConversionRecord& record, int32_t converted) {
  return converted - static_cast<int32_t>(record.unreadable.size());
}

void AddSummary(platform::StringList& mailboxSummary, const std::string& destPath, int32_t unread,
                int32_t count) {
  mailboxSummary.Add(destPath);
  mailboxSummary.Add(std::to_string(unread));
  mailboxSummary.Add(std::to_string(count));
}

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
      AddSummary(mailboxSummary, destPath, done->record.unread,
                 Written(done->record, done->record.converted));
      ui.MailboxAlreadyConverted(destPath);
      ReportEarlierUnreadable(ui, sourcePath, done->record.unreadable);
      // The destination opened without a password: it is not protected.
      if (done->sourceProtected) ui.MailboxUnprotected(destPath);
      return;
    }
  }
  std::string storedIndex = stored.digest;
  // The source's password, kept for a destination protected like it.
  KeptPassword sourcePassword;
  // Every message is read once and written once: a cache would only copy them.
  qdb::TQDB source(*options.env);
  source.SetCacheSize(0);
  if (readPassword != nullptr) {
    sourcePassword.text = *readPassword;
    source.SetReadOnly(true);
    source.OnDemandPassword = [readPassword](qdb::TQDB&, qdb::TPassword& password) {
      password = *readPassword;
    };
    source.SetFileName(readPath);
    source.OnDemandPassword = nullptr;
  } else {
    OpenSourceMailbox(source, readPath, ui, &sourcePassword.text);
  }
  OpenDatabase sourceOpen(source);
  // Read before a question for the destination's password can change it.
  const bool keepProtection = options.keepProtection || ui.ProtectionKept();
  if (ReadSourceStoredIndex(*options.env, readPath).digest != storedIndex) storedIndex.clear();

  // What a killed run left beside the mailboxes goes before this one is written.
  qdb::RemoveAbandonedWorkingFiles(platform::ExtractFilePath(destPath));

  // A new mailbox is readable by no more users than its source.
  const platform::NewFilePermissionLimit limit(sourcePath);
  qdb::TQDB dest(*options.env);
  dest.SetCacheSize(0);
  SetDestinationPasswordQuestion(dest, ui, sourcePassword.text);
  // A mailbox that did not exist appears only when it is written back
  // complete: a run cut short leaves no empty file that looks converted.
  dest.SetCreateOnWriteBack(true);
  dest.SetFileName(destPath);
  OpenDatabase destOpen(dest);
  // Only a mailbox made now takes the source's protection; an existing one
  // keeps its own.
  if (source.IsProtected() && keepProtection && dest.IsNewFile()) {
    dest.SetPassword(sourcePassword.text);
  }
  // Messages of a protected source that end up unprotected are reported.
  const bool unprotects = source.IsProtected() && !dest.IsProtected();
  const auto reportProtection = [&] {
    if (unprotects) ui.MailboxUnprotected(destPath);
  };

  const int32_t count = source.Count();
  // Where an earlier run left this source's conversion. A mailbox that
  // cannot be continued is left exactly as it is.
  ConversionRecordSearch earlier;
  try {
    earlier = FindConversionRecords(dest, source, sourcePath, destPath, options.restart);
  } catch (...) {
    dest.SetReadOnly(true);
    throw;
  }
  ResumePoint resume = FindResumePoint(earlier, count, options.restart);
  // A restart cut short goes on as one for a source it found changed.
  const bool restart = options.restart ||
                       (options.restartChanged && resume.kind == ResumePoint::Kind::SourceChanged);
  if (restart) resume = {};
  if (resume.kind == ResumePoint::Kind::SourceChanged) {
    dest.SetReadOnly(true);
    throw platform::Exception(SourceChangedText(sourcePath));
  }
  if (restart) {
    // What earlier runs converted from this source goes, together with the
    // messages of this run at its write-back: a restart replaces them.
    RemoveEarlierConversions(dest, earlier);
    earlier = {};
  }
  const std::string recordKey = earlier.match ? earlier.match->key : NewConversionRecordKey(dest);
  // The record as the mailbox holds it: a run that adds nothing and would
  // write the same leaves the file as it is.
  std::string recordOnDisk;
  if (earlier.match) dest.ReadInternalItem(recordKey, recordOnDisk);
  ConversionRecord record = earlier.match ? earlier.match->record : ConversionRecord{};
  record.storedIndex = storedIndex;
  const int32_t start = resume.start;
  int32_t unread = record.unread;
  if (resume.kind == ResumePoint::Kind::Converted) {
    // Converted in full before: nothing is written.
    dest.SetReadOnly(true);
    sourceOpen.Close();
    destOpen.Close();
    AddSummary(mailboxSummary, destPath, unread, Written(record, count));
    ui.MailboxAlreadyConverted(destPath);
    ReportEarlierUnreadable(ui, sourcePath, record.unreadable);
    reportProtection();
    return;
  }
  if (start > 0) ui.MailboxResumed(destPath, start);
  ReportEarlierUnreadable(ui, sourcePath, record.unreadable);

  // Source messages passed (converted or passed over as unreadable), and
  // those of them this run wrote.
  int32_t converted = start;
  int32_t written = 0;
  // This run's messages take the keys from here on, one after another.
  const int64_t firstKey = NextMessageKey(dest);
  // The record goes to disk with the messages, at write-back, so the two agree
  // however a run ends; a kill leaves the file as the last write-back left it.
  const auto keepRecord = [&](bool complete) {
    if (converted == 0 && !complete) return;  // nothing to continue from
    record.sourcePath = sourcePath;
    record.entries = SourceEntriesDigest(source, converted);
    record.sample = SourceSampleDigest(source, converted);
    record.converted = converted;
    record.unread = unread;
    record.complete = complete;
    AddKeyRange(record, firstKey, firstKey + written - 1);
    std::string encoded = EncodeConversionRecord(record);
    if (converted == start && encoded == recordOnDisk) return;
    try {
      dest.WriteInternalItem(recordKey, encoded);
    } catch (...) {
      // Messages without a record that counts them would be converted again
      // by the next run: this run's additions are dropped instead.
      dest.SetSaveOnClose(false);
      throw;
    }
  };

  // A new mailbox starts from an empty bar; one continued from where the
  // messages of earlier runs bring it.
  ui.SetProgressMailbox(sourcePath, count, start);
  const std::string ofCount = OfMessagesText(count);
  std::string progress;  // refilled for every message, so its buffer is kept
  try {
    // Declared in here, so that a reader thread has ended before the source
    // is used again below.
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
        record.unreadable.push_back(i);
      }
      if (message != nullptr) {
        dest.AddItem(message->payload, std::to_string(firstKey + written));
        ++written;
        if (message->unread) ++unread;
      }
      converted = i + 1;
      // The bar and its text say what is done: message i + 1 of count.
      char number[16];
      progress.assign(number, std::to_chars(number, number + sizeof number, converted).ptr);
      progress += ofCount;
      ui.SetProgressMessage(converted, progress);
      if (ui.StopRequested() && converted < count) {
        // The messages converted so far are written back as a sound mailbox
        // that the next run continues.
        messages.Finish();
        keepRecord(false);
        sourceOpen.Close();
        destOpen.Close();
        ui.MailboxStopped(destPath, written);
        reportProtection();
        throw RunStopped();
      }
    }
  } catch (const RunStopped&) {
    throw;
  } catch (...) {
    // The messages converted before the failure are kept, and the next run
    // continues after them.
    try {
      keepRecord(false);
      if (written > 0) ui.MailboxKeptBeforeFailure(destPath, written);
      if (converted > 0) reportProtection();
    } catch (...) {
      // The failure in hand is the one reported.
    }
    throw;
  }

  keepRecord(true);
  sourceOpen.Close();
  destOpen.Close();
  AddSummary(mailboxSummary, destPath, unread, Written(record, count));
  ui.MailboxConverted(destPath, written);
  reportProtection();
  if (ui.StopRequested()) throw RunStopped();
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
    const int kPasswordAnswers = ui.PasswordAnswersAllowed();
    for (int answers = 0; !rescued && answers <= kPasswordAnswers; ++answers) {
      try {
        rescued = RescueMailbox(*options.env, sourcePath, protectedFile ? &password.text : nullptr);
      } catch (const qdb::EQDBInvalidPW&) {
        protectedFile = true;
        std::string answer;
        if (answers == kPasswordAnswers || !ui.RequestPassword(sourcePath, answer)) break;
        password.text = answer;
        qdb::WipePassword(answer);
      } catch (...) {
        break;  // nothing to rescue from: the damage fails the mailbox
      }
    }
  }
  if (rescued) {
    const std::string text = DamagedMailboxText(sourcePath, *rescued);
    ui.ProblemReported(text);
    ui.ShowMessage(MailboxErrorText(*failure, sourcePath, destPath) + "\r\n" + text);
    failure = TryConvert(sourcePath, rescued->path, destPath, mailboxSummary, ui, options,
                         protectedFile ? &password.text : nullptr);
    if (!failure) return;
  }
  ui.MailboxFailed(sourcePath, *failure);
  ui.ShowMessage(MailboxErrorText(*failure, sourcePath, destPath));
}

}  // namespace mail
