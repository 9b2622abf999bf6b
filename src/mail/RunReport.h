// What one migration run did, for its closing report.
//
// The run fills it as it goes (through `ReportingUi`, which records what the
// conversions tell their `MigrationUi`), the command line prints it and the
// window shows it as the details of the closing box, so both front ends state
// the same facts. A plain value: copy it freely.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mail {

struct RunReport {
  struct MailboxFailure {
    std::string sourcePath;
    std::string message;
  };

  std::string destinationAccount;  // empty: none was chosen
  int mailboxesConverted = 0;
  long long messagesConverted = 0;        // also those of a mailbox cut short by a stop
  int mailboxesAlreadyConverted = 0;      // converted in full by an earlier run, skipped
  int mailboxesResumed = 0;               // cut short by an earlier run, continued
  long long messagesConvertedBefore = 0;  // of those, converted by the earlier runs
  std::vector<MailboxFailure> mailboxFailures;
  // Other failures the run went on from: accounts, copies, folders.
  std::vector<std::string> problems;
  // Converted from a protected source and written without protection.
  std::vector<std::string> unprotectedMailboxes;
  // Attachment files named but not found, in the order first met, with the
  // number of messages that name each.
  std::vector<std::pair<std::string, int>> missingAttachments;
  // Attachment files found elsewhere than written: (as written, path used).
  std::vector<std::pair<std::string, std::string>> attachmentsFoundElsewhere;
  bool stopped = false;  // the user asked the run to stop before its end
  // The file that keeps the reports of every run, once this one's is in it.
  std::string reportFile;

  // Something failed that the run reported and went on from.
  bool HadFailures() const { return !mailboxFailures.empty() || !problems.empty(); }
};

// The report as lines of text, without line ends. `listPaths` adds the
// attachment paths (missing, and found elsewhere) below their counts.
std::vector<std::string> ReportLines(const RunReport& report, bool listPaths);

}  // namespace mail
