#include "app/run/RunCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

#include "app/run/ErrorMessage.h"
#include "app/run/RestartMark.h"
#include "app/run/RunMailboxes.h"
#include "mail/AccountSettings.h"
#include "mail/AttachmentLookup.h"
#include "mail/DamagedMailbox.h"
#include "mail/DamagedMessage.h"
#include "mail/DestinationPathLimit.h"
#include "mail/MailMigration.h"
#include "mail/MailboxConversion.h"
#include "mail/MailboxProtection.h"
#include "mail/MigrationUi.h"
#include "mail/TR3Message.h"
#include "platform/ControlCharacters.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/IniFile.h"
#include "platform/MemoryStream.h"
#include "qdb/Password.h"
#include "qdb/QDB.h"

namespace app {

namespace {

// Counts the messages of a mailbox and looks for their attachment files.
class MailboxReader {
 public:
  MailboxReader(RunCheck& check, const mail::AttachmentLookup& lookup,
                const mail::MailboxOptions& options, mail::MigrationUi& ui)
      : check_(check), lookup_(lookup), options_(options), ui_(ui) {}

  void Read(const std::string& sourcePath, const std::string& destPath) {
    RunCheck::Mailbox mailbox;
    mailbox.sourcePath = sourcePath;
    mailbox.destPath = destPath;
    mailbox.failure = mail::DestinationPathProblem(destPath);
    if (!mailbox.failure.empty()) {
      check_.mailboxes.push_back(std::move(mailbox));
      return;
    }
    // What a run would skip without opening the source is looked at no further.
    if (!options_.restart) {
      if (const auto done = mail::FindConvertedInFull(
              *options_.env, mail::ReadSourceStoredIndex(*options_.env, sourcePath), sourcePath,
              destPath)) {
        mailbox.protectedFile = done->sourceProtected;
        mailbox.messages = done->record.converted;
        mailbox.destMessages = done->destMessages;
        mailbox.writtenProtected = false;  // read without a password
        mailbox.resume = {mail::ResumePoint::Kind::Converted, done->record.converted};
        check_.mailboxes.push_back(std::move(mailbox));
        return;
      }
    }
    mail::KeptPassword sourcePassword;
    qdb::TQDB source(*options_.env);
    source.SetCacheSize(0);
    bool sourceOpen = false;
    // What the run would rescue of a damaged mailbox, looked at as the run would.
    std::unique_ptr<mail::RescuedMailbox> rescued;
    try {
      mailbox.protectedFile =
          mail::OpenSourceMailbox(source, sourcePath, ui_, &sourcePassword.text);
      sourceOpen = true;
      mailbox.messages = source.Count();
    } catch (...) {
      mailbox.failure = ErrorMessageOf(std::current_exception());
    }
    if (!sourceOpen && mail::IsDamagedMailboxError(mailbox.failure, sourcePath)) {
      try {
        rescued = mail::RescueMailbox(*options_.env, sourcePath);
        mail::OpenSourceMailbox(source, rescued->path, ui_);
        sourceOpen = true;
        mailbox.messages = source.Count();
        mailbox.damage = mail::DamagedMailboxText(sourcePath, *rescued);
        mailbox.failure.clear();
      } catch (...) {
        // The damage fails it.
      }
    }
    if (platform::FileExists(destPath)) {
      ReadDestination(mailbox, sourceOpen ? &source : nullptr, sourcePassword.text);
    } else {
      // A mailbox made by the run takes its source's protection only when asked to.
      mailbox.writtenProtected = options_.keepProtection;
    }
    if (mailbox.resume.kind == mail::ResumePoint::Kind::SourceChanged && mailbox.failure.empty()) {
      mailbox.failure = mail::SourceChangedText(sourcePath);
    }
    // Only the messages the run would convert are decoded, as the run would.
    if (sourceOpen && mailbox.failure.empty() &&
        mailbox.resume.kind != mail::ResumePoint::Kind::Converted) {
      try {
        mailbox.bytes = SourceFileBytes(sourcePath);
        mailbox.bytes += ReadMessages(source, mailbox.resume.start, mailbox.unreadable);
      } catch (...) {
        mailbox.failure = ErrorMessageOf(std::current_exception());
        mailbox.bytes = 0;
      }
    }
    try {
      source.SetFileName("");
    } catch (...) {
      // Read-only: nothing is written back.
    }
    check_.mailboxes.push_back(std::move(mailbox));
  }

 private:
  // Opens the destination mailbox read-only, as the run opens it, and reads
  // what it holds, its protection and, when the source is open, where the run
  // would start. What the run would fail on becomes the mailbox's failure.
  void ReadDestination(RunCheck::Mailbox& mailbox, qdb::TQDB* source,
                       const qdb::TPassword& sourcePassword) {
    try {
      qdb::TQDB dest(*options_.env);
      dest.SetReadOnly(true);
      mail::SetDestinationPasswordQuestion(dest, ui_, sourcePassword);
      dest.SetFileName(mailbox.destPath);
      mailbox.destMessages = dest.Count();
      // An existing mailbox keeps its own protection.
      mailbox.writtenProtected = dest.IsProtected();
      if (source != nullptr) {
        const mail::ConversionRecordSearch earlier = mail::FindConversionRecords(
            dest, *source, mailbox.sourcePath, mailbox.destPath, options_.restart);
        mailbox.resume = mail::FindResumePoint(earlier, mailbox.messages, options_.restart);
        const bool restart =
            options_.restart || (options_.restartChanged &&
                                 mailbox.resume.kind == mail::ResumePoint::Kind::SourceChanged);
        if (restart) mailbox.resume = {};
        mailbox.earlierSetAside =
            restart && (earlier.match.has_value() || !earlier.changed.empty());
      }
      dest.SetFileName("");
    } catch (...) {
      if (mailbox.failure.empty()) mailbox.failure = ErrorMessageOf(std::current_exception());
    }
  }

  int64_t SourceFileBytes(const std::string& path) const {
    platform::OsFile file;
    int64_t size = 0;
    return options_.env->OpenRegular(file, path, size) == 0 ? size : 0;
  }

  // The bytes of an attachment file found, asked once a path.
  int64_t AttachmentBytes(const std::string& path) {
    const auto [at, isNew] = attachmentBytes_.try_emplace(path, 0);
    if (isNew) at->second = SourceFileBytes(path);
    return at->second;
  }

  // Decodes the messages from `start` on; the bytes of the attachment files
  // they name that are found.
  int64_t ReadMessages(qdb::TQDB& source, int32_t start, std::vector<std::string>& unreadable) {
    int64_t attachments = 0;
    platform::MemoryStream item;
    mail::cTR3Message message;
    mail::tr3m_Reset(message);
    std::vector<std::string> named;
    for (int32_t i = start; i < source.Count(); ++i) {
      item.SetSize(0);
      source.SetItemIndex(i);
      try {
        mail::ReadMailboxItem(source, item, i);
        mail::DecodeMailboxMessage(message, item, true, i, source.KeyAt(i));
      } catch (const mail::EUnreadableMessage& error) {
        // The run passes over it and goes on.
        mail::tr3m_Dispose(message);
        unreadable.emplace_back(error.what());
        continue;
      } catch (...) {
        mail::tr3m_Dispose(message);
        throw;
      }
      // A message that names a file twice counts once for it as missing;
      // found, the run takes it in twice.
      named.clear();
      for (const auto& path : message.AttachmentFiles.Lines()) {
        const auto found = lookup_.Find(path);
        if (found.way != mail::AttachmentLookup::Way::NotFound) {
          attachments += AttachmentBytes(found.path);
          continue;
        }
        if (std::find(named.begin(), named.end(), path) != named.end()) continue;
        named.push_back(path);
        Missing(path);
      }
      mail::tr3m_Dispose(message);
    }
    return attachments;
  }

  // The map holds positions in the list, which stay valid when the vector grows. One reader serves
  // the whole walk, so a path's count spans mailboxes.
  void Missing(const std::string& path) {
    auto& missing = check_.missingAttachments;
    const auto [at, isNew] = missingIndex_.try_emplace(path, missing.size());
    if (isNew) {
      missing.emplace_back(path, 1);
    } else {
      ++missing[at->second].second;
    }
  }

  RunCheck& check_;
  const mail::AttachmentLookup& lookup_;
  const mail::MailboxOptions& options_;
  mail::MigrationUi& ui_;
  std::unordered_map<std::string, size_t> missingIndex_;
  std::unordered_map<std::string, int64_t> attachmentBytes_;
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string Plural(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

mail::RunReport ForecastReport(const RunCheck& check) {
  mail::RunReport report;
  report.destinationAccount = check.destinationAccount;
  for (const auto& mailbox : check.mailboxes) {
    if (!mailbox.failure.empty()) {
      report.mailboxFailures.push_back({mailbox.sourcePath, mailbox.failure});
      continue;
    }
    switch (mailbox.resume.kind) {
      case mail::ResumePoint::Kind::Converted:
        ++report.mailboxesAlreadyConverted;
        break;
      case mail::ResumePoint::Kind::Continued: {
        const long long added = mailbox.messages - mailbox.resume.start;
        ++report.mailboxesResumed;
        report.messagesConverted += added;
        report.messagesContinued += added;
        report.messagesConvertedBefore += mailbox.resume.start;
        break;
      }
      case mail::ResumePoint::Kind::FromStart:
      case mail::ResumePoint::Kind::SourceChanged:  // a failure, counted above
        ++report.mailboxesConverted;
        report.messagesConverted += mailbox.messages;
        break;
    }
    if (!mailbox.damage.empty()) {
      report.problems.push_back(mailbox.damage);
      ++report.mailboxesRescued;
    }
    // Passed over: counted above, never written.
    const auto passed = static_cast<long long>(mailbox.unreadable.size());
    report.messagesPassedOver += passed;
    report.messagesConverted -= passed;
    if (mailbox.resume.kind == mail::ResumePoint::Kind::Continued) {
      report.messagesContinued -= passed;
    }
    for (const auto& what : mailbox.unreadable) {
      report.problems.push_back(mailbox.sourcePath + ": " + what +
                                ": the message could not be read and would not be converted");
    }
  }
  return report;
}

bool RunCheck::WouldFail() const {
  if (!badAccounts.empty() || !missingLocations.empty() || !repeatedFolders.empty() ||
      !room.Fits()) {
    return true;
  }
  return std::any_of(mailboxes.begin(), mailboxes.end(), [](const Mailbox& mailbox) {
    return !mailbox.failure.empty() || !mailbox.unreadable.empty() || !mailbox.damage.empty();
  });
}

RunCheck CheckMigration(const RunRequest& request, mail::MigrationUi& ui) {
  RunCheck check;
  mail::MailboxOptions mailboxes = MailboxOptionsOf(request);
  // As the run would: a restart stopped before its end is taken up again.
  mailboxes.restartChanged =
      !mailboxes.restart &&
      RestartMarked(platform::AddTrailingSlash(request.destFolder),
                    platform::AddTrailingSlash(request.sourceFolder), *request.env);
  std::optional<MailboxReader> reader;
  RunMailboxes found =
      WalkRunMailboxes(request, ui,
                       {[&](const std::string& sourcePath, const std::string& destPath,
                            const mail::AttachmentLookup& lookup) {
                          if (!reader) reader.emplace(check, lookup, mailboxes, ui);
                          reader->Read(sourcePath, destPath);
                        },
                        [&check](const std::string& sourcePath, bool isFolder) {
                          RunCheck::Mailbox refused;
                          refused.sourcePath = sourcePath;
                          refused.failure = std::string(mail::kControlCharacterReason) +
                                            (isFolder ? "; nothing in it would be converted" : "");
                          check.mailboxes.push_back(std::move(refused));
                        },
                        [&check](const std::string& path, const std::string& first) {
                          check.repeatedFolders.push_back(mail::RepeatedFolderText(path, first));
                        }});
  check.missingLocations = std::move(found.missingLocations);
  check.accounts = std::move(found.accounts);
  check.badAccounts = std::move(found.badAccounts);
  check.destinationAccount = std::move(found.destinationAccount);
  int64_t bytes = 0;
  int64_t largest = 0;
  for (const RunCheck::Mailbox& mailbox : check.mailboxes) {
    bytes += mailbox.bytes;
    largest = std::max(largest, mailbox.bytes);
  }
  check.room = MeasureRoom(bytes, largest, request.destFolder, *request.env);
  return check;
}

std::vector<std::string> RunCheckLines(const RunCheck& check) {
  std::vector<std::string> lines;
  lines.push_back("Check only: nothing was written.");
  lines.insert(lines.end(), check.missingLocations.begin(), check.missingLocations.end());
  std::string accounts;
  for (const auto& name : check.accounts) accounts += (accounts.empty() ? "" : ", ") + Quoted(name);
  lines.push_back("Accounts: " + (accounts.empty() ? std::string("none") : accounts));
  for (const auto& [name, reason] : check.badAccounts) {
    lines.push_back("The account " + Quoted(name) + " would not be converted: " + reason);
  }
  if (!check.destinationAccount.empty()) {
    lines.push_back("The mail would go to the account " + Quoted(check.destinationAccount));
  } else if (!check.accounts.empty()) {
    lines.push_back("No mail would be converted: the chosen account would not be converted.");
  }
  long long messages = 0;
  for (const auto& mailbox : check.mailboxes) messages += mailbox.messages;
  lines.push_back("Mailboxes: " + std::to_string(check.mailboxes.size()) + " (" +
                  Plural(messages, "message", "messages") + ")");
  for (const auto& mailbox : check.mailboxes) {
    std::string line = "  " + platform::EscapedControlCharacters(mailbox.sourcePath) + ": ";
    if (!mailbox.failure.empty()) {
      line += "would fail: " + mailbox.failure;
    } else {
      line += Plural(mailbox.messages, "message", "messages");
      if (mailbox.protectedFile) {
        line += mailbox.writtenProtected ? ", protected (it would be written protected)"
                                         : ", protected (it would be written without protection)";
      }
    }
    lines.push_back(line);
    if (mailbox.destMessages >= 0) {
      lines.push_back("    already in the destination: " + mailbox.destPath + " (" +
                      Plural(mailbox.destMessages, "message", "messages") + ")");
    }
    if (!mailbox.damage.empty())
      lines.push_back("    " + mailbox.damage + ", as a run would rescue");
    for (const auto& what : mailbox.unreadable) {
      lines.push_back("    " + what +
                      ": the message could not be read, a run would go on without it");
    }
    if (mailbox.resume.kind == mail::ResumePoint::Kind::Converted) {
      lines.push_back("    already converted by an earlier run: a run would skip it");
    } else if (mailbox.resume.kind == mail::ResumePoint::Kind::Continued) {
      lines.push_back(
          "    partly converted by an earlier run: a run would continue after message " +
          std::to_string(mailbox.resume.start));
    }
    if (mailbox.earlierSetAside) {
      lines.push_back(
          "    converted by an earlier run: a restarted run converts it again from its first "
          "message, in place of what earlier runs converted");
    }
  }
  // Counted as the run's report counts them, one outcome for each mailbox.
  lines.push_back("A run would report:");
  for (const std::string& line : mail::MailboxOutcomeLines(ForecastReport(check))) {
    lines.push_back("  " + line);
  }
  for (std::string& line : RoomLines(check.room)) lines.push_back(std::move(line));
  lines.push_back("Attachment files that would not be found: " +
                  std::to_string(check.missingAttachments.size()));
  for (const auto& [path, count] : check.missingAttachments) {
    lines.push_back("  " + mail::AttachmentPathText(path) + " (" +
                    Plural(count, "message", "messages") + ")");
  }
  for (const std::string& folder : check.repeatedFolders) lines.push_back(folder);
  lines.push_back(check.WouldFail() ? "Something would fail." : "Nothing would fail.");
  return lines;
}

}  // namespace app
