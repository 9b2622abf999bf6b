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
  // Every mailbox the run reached is counted in exactly one of these five
  // outcomes: converted, already converted, resumed, stopped, failed.
  int mailboxesConverted = 0;         // converted by this run from its first message
  int mailboxesAlreadyConverted = 0;  // converted in full by an earlier run, skipped
  int mailboxesResumed = 0;           // cut short by an earlier run, continued to its end
  int mailboxesStopped = 0;           // cut short by this run's stop
  std::vector<MailboxFailure> mailboxFailures;
  // The messages this run wrote, in all mailboxes; of those, the ones of
  // resumed, of stopped and of failed mailboxes. The rest are of converted ones.
  long long messagesConverted = 0;
  long long messagesContinued = 0;
  long long messagesStopped = 0;
  long long messagesConvertedBefore = 0;  // in resumed mailboxes, by the earlier runs
  long long messagesBeforeFailure = 0;    // kept in failed mailboxes, of messagesConverted
  // Messages that could not be read, passed over and not converted; and the
  // damaged mailboxes rescued (each also counted in its outcome above).
  long long messagesPassedOver = 0;
  int mailboxesRescued = 0;
  // Mailboxes whose new file was read back and found to hold what this run
  // wrote, before it replaced the old one, and the messages so checked.
  int mailboxesChecked = 0;
  long long messagesChecked = 0;
  // Other failures the run went on from: accounts, copies, folders.
  std::vector<std::string> problems;
  // Files an earlier run wrote that the user changed or deleted since, kept
  // as they are: one line each, as the report says it.
  std::vector<std::string> keptFiles;
  // Converted from a protected source and written without protection.
  std::vector<std::string> unprotectedMailboxes;
  // Attachment files named but not found, in the order first met, with the
  // number of messages that name each.
  std::vector<std::pair<std::string, int>> missingAttachments;
  // Attachment files found elsewhere than written: (as written, path used).
  std::vector<std::pair<std::string, std::string>> attachmentsFoundElsewhere;
  // Attachment files taken in from outside the source folder, each once:
  // (as written, path used).
  std::vector<std::pair<std::string, std::string>> attachmentsFromOutside;
  bool stopped = false;  // the user asked the run to stop before its end
  // The file that keeps the reports of every run, once this one's is in it.
  std::string reportFile;

  // The mailboxes the run reached, each counted once.
  int MailboxesReached() const {
    return mailboxesConverted + mailboxesAlreadyConverted + mailboxesResumed + mailboxesStopped +
           static_cast<int>(mailboxFailures.size());
  }

  // Something failed that the run reported and went on from.
  bool HadFailures() const { return !mailboxFailures.empty() || !problems.empty(); }
};

// The lines of the report that count the mailboxes, one outcome each, from
// "Mailboxes converted" to "Mailboxes failed"; the run's report and the
// check's forecast both say them.
std::vector<std::string> MailboxOutcomeLines(const RunReport& report);

// An attachment path as a report shows it: as the message stores it, and
// "(empty path)" for an empty one.
std::string AttachmentPathText(const std::string& stored);

// The report as lines of text, without line ends. `listPaths` adds the
// attachment paths (missing, found elsewhere, and taken from outside the
// source folder) below their counts.
std::vector<std::string> ReportLines(const RunReport& report, bool listPaths);

}  // namespace mail
