#include "app/ui/CompletionBox.h"

#include <string_view>

#include "app/ui/ReportText.h"
#include "platform/Files.h"

namespace app::ui {

namespace {

constexpr std::string_view kNoMail = "No mail was converted: ";

// "1 mailbox", "2 mailboxes".
std::string Mailboxes(size_t count) {
  return std::to_string(count) + (count == 1 ? " mailbox" : " mailboxes");
}

// What failed, in a few words: the mailbox or step when it is the only
// one, the numbers otherwise.
std::string WhatFailed(const mail::RunReport& report) {
  const auto& mailboxes = report.mailboxFailures;
  const auto& problems = report.problems;
  if (mailboxes.size() == 1 && problems.empty()) {
    return "the mailbox " + platform::ExtractFileName(mailboxes.front().sourcePath) + " (" +
           mailboxes.front().message + ")";
  }
  if (mailboxes.empty() && problems.size() == 1) return problems.front();
  std::string text;
  if (!mailboxes.empty()) text = Mailboxes(mailboxes.size()) + " failed";
  if (!problems.empty()) {
    if (!text.empty()) text += " and ";
    text +=
        std::to_string(problems.size()) + (problems.size() == 1 ? " other step" : " other steps");
    text += " failed";
  }
  return text + " (see the details)";
}

// Why a run that was to convert mail converted none: its first failure, or
// what it did not find.
std::string WhyNoMail(const mail::RunReport& report) {
  if (!report.mailboxFailures.empty()) {
    const auto& first = report.mailboxFailures.front();
    std::string text = platform::ExtractFileName(first.sourcePath) + ": " + first.message;
    if (report.mailboxFailures.size() > 1) {
      text += " (and " + Mailboxes(report.mailboxFailures.size() - 1) + " more)";
    }
    return text;
  }
  if (!report.problems.empty()) {
    // A problem that itself says so is not said twice.
    const std::string& problem = report.problems.front();
    return problem.rfind(kNoMail, 0) == 0 ? problem.substr(kNoMail.size()) : problem;
  }
  return "no mailbox was found in the 3.5 mail folder.";
}

// A sentence ends with its full stop; messages of the system may bring their own.
std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

MessageBoxRequest CompletionBox(const std::string& closingText, const mail::RunReport& report,
                                bool mailAsked) {
  MessageBoxRequest box{closingText, "Done", BoxIcon::Information, ReportText(report)};
  const bool noMailbox = report.mailboxesConverted == 0 && report.mailboxesResumed == 0;
  std::string first;
  if (mailAsked && !report.stopped && noMailbox && report.mailboxesAlreadyConverted == 0) {
    box.icon = BoxIcon::Error;
    first = std::string(kNoMail) + WhyNoMail(report);
  } else if (report.HadFailures()) {
    box.icon = BoxIcon::Warning;
    first = "Not everything was converted: " + WhatFailed(report);
  } else if (mailAsked && !report.stopped && noMailbox) {
    first = "Nothing new to convert: " +
            Mailboxes(static_cast<size_t>(report.mailboxesAlreadyConverted)) +
            (report.mailboxesAlreadyConverted == 1 ? " was" : " were") +
            " converted by an earlier run";
  }
  if (!first.empty()) box.text = Sentence(first) + "\n\n" + closingText;
  return box;
}

}  // namespace app::ui
