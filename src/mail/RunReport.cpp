#include "mail/RunReport.h"

#include "platform/ControlCharacters.h"

namespace mail {

namespace {

// "1 message", "2 messages".
std::string Messages(long long count) {
  // Zero takes the plural, "0 messages".
  return std::to_string(count) + (count == 1 ? " message" : " messages");
}

}  // namespace

std::string AttachmentPathText(const std::string& stored) {
  return stored.empty() ? "(empty path)" : stored;
}

std::vector<std::string> MailboxOutcomeLines(const RunReport& report) {
  std::vector<std::string> lines;
  const long long messagesOfConverted = report.messagesConverted - report.messagesContinued -
                                        report.messagesStopped - report.messagesBeforeFailure;
  lines.push_back("Mailboxes converted: " + std::to_string(report.mailboxesConverted) + " (" +
                  Messages(messagesOfConverted) + ")");
  if (report.mailboxesAlreadyConverted > 0) {
    lines.push_back("Mailboxes already converted by an earlier run: " +
                    std::to_string(report.mailboxesAlreadyConverted));
  }
  if (report.mailboxesResumed > 0) {
    lines.push_back("Mailboxes continued where an earlier run left off: " +
                    std::to_string(report.mailboxesResumed) + " (" +
                    Messages(report.messagesContinued) + ", after " +
                    std::to_string(report.messagesConvertedBefore) + " converted before)");
  }
  if (report.mailboxesStopped > 0) {
    lines.push_back("Mailboxes cut short by the stop: " + std::to_string(report.mailboxesStopped) +
                    " (" + Messages(report.messagesStopped) + ")");
  }
  lines.push_back("Mailboxes failed: " + std::to_string(report.mailboxFailures.size()));
  if (report.mailboxesRescued > 0) {
    lines.push_back("Of these, rescued from damaged files: " +
                    std::to_string(report.mailboxesRescued));
  }
  if (report.messagesPassedOver > 0) {
    lines.push_back("Messages passed over, since they could not be read: " +
                    Messages(report.messagesPassedOver));
  }
  return lines;
}

std::vector<std::string> ReportLines(const RunReport& report, bool listPaths) {
  std::vector<std::string> lines;
  if (report.stopped) lines.push_back("The migration was stopped before its end.");
  if (!report.destinationAccount.empty())
    lines.push_back("Destination account: " + report.destinationAccount);
  for (std::string& line : MailboxOutcomeLines(report)) lines.push_back(std::move(line));
  for (const auto& failure : report.mailboxFailures) {
    lines.push_back("  " + platform::EscapedControlCharacters(failure.sourcePath) + ": " +
                    failure.message);
  }
  if (report.messagesBeforeFailure > 0) {
    lines.push_back("Messages kept in mailboxes that failed: " +
                    Messages(report.messagesBeforeFailure));
  }
  for (const auto& problem : report.problems) lines.push_back(problem);
  for (const auto& kept : report.keptFiles) lines.push_back(kept);
  for (const auto& path : report.unprotectedMailboxes) {
    lines.push_back("Written without password protection: " + path);
  }
  lines.push_back("Attachment files not found: " +
                  std::to_string(report.missingAttachments.size()));
  if (listPaths) {
    for (const auto& [path, messages] : report.missingAttachments) {
      lines.push_back("  " + AttachmentPathText(path) + " (" + Messages(messages) + ")");
    }
    for (const auto& [written, used] : report.attachmentsFoundElsewhere) {
      lines.push_back("Attachment " + AttachmentPathText(written) + " found as " + used);
    }
    for (const auto& [written, used] : report.attachmentsFromOutside) {
      lines.push_back("Attachment taken from outside the source folder: " + used +
                      (written == used ? "" : " (written " + AttachmentPathText(written) + ")"));
    }
  }
  if (report.mailboxesChecked > 0) {
    lines.push_back("Checked after writing: " + Messages(report.messagesChecked) + " in " +
                    std::to_string(report.mailboxesChecked) +
                    (report.mailboxesChecked == 1 ? " mailbox" : " mailboxes"));
  }
  if (!report.reportFile.empty()) lines.push_back("The reports of every run: " + report.reportFile);
  return lines;
}

}  // namespace mail
