#include "app/run/ReportingUi.h"

namespace app {

void ReportingUi::ShowMessageBox(const std::string& text, const std::string& caption,
                                 mail::MessageIcon icon) {
  frontEnd_.ShowMessageBox(text, caption, icon);
}

void ReportingUi::ShowMessage(const std::string& text) {
  frontEnd_.ShowMessage(text);
}

void ReportingUi::SetMainWindowEnabled(bool enabled) {
  frontEnd_.SetMainWindowEnabled(enabled);
}

void ReportingUi::ShowProgress(const std::string& sourceFolder, const std::string& destFolder) {
  frontEnd_.ShowProgress(sourceFolder, destFolder);
}

void ReportingUi::SetProgressMailbox(const std::string& mailboxPath, int messageCount,
                                     int messagesDone) {
  frontEnd_.SetProgressMailbox(mailboxPath, messageCount, messagesDone);
}

void ReportingUi::SetProgressMessage(int position, const std::string& text) {
  frontEnd_.SetProgressMessage(position, text);
}

void ReportingUi::CloseProgress() {
  frontEnd_.CloseProgress();
}

// The front end's index is returned unchanged, and a name is recorded just for an index within the
// list: of two names, 0 and 1 are recorded, while -1 or 2 leaves the report's account as it was.
int ReportingUi::ChooseDestinationAccount(const std::vector<std::string>& accountNames) {
  const int chosen = frontEnd_.ChooseDestinationAccount(accountNames);
  if (chosen >= 0 && chosen < static_cast<int>(accountNames.size())) {
    report_.destinationAccount = accountNames[static_cast<size_t>(chosen)];
  }
  return chosen;
}

bool ReportingUi::RequestPassword(const std::string& fileName, std::string& password) {
  return frontEnd_.RequestPassword(fileName, password);
}

std::string ReportingUi::PasswordRemedy() const {
  return frontEnd_.PasswordRemedy();
}

bool ReportingUi::StopRequested() {
  return frontEnd_.StopRequested();
}

void ReportingUi::ShowCompletion(const std::string& text, const std::string& caption,
                                 const mail::RunReport& report) {
  frontEnd_.ShowCompletion(text, caption, report);
}

void ReportingUi::MailboxConverted(const std::string& destPath, int messageCount) {
  report_.messagesConverted += messageCount;
  if (resumedAfter_ >= 0) {
    ++report_.mailboxesResumed;
    report_.messagesContinued += messageCount;
    report_.messagesConvertedBefore += resumedAfter_;
    resumedAfter_ = -1;
  } else {
    ++report_.mailboxesConverted;
  }
  frontEnd_.MailboxConverted(destPath, messageCount);
}

void ReportingUi::MailboxFailed(const std::string& sourcePath, const std::string& message) {
  resumedAfter_ = -1;
  report_.mailboxFailures.push_back({sourcePath, message});
  frontEnd_.MailboxFailed(sourcePath, message);
}

void ReportingUi::AttachmentMissing(const std::string& path) {
  auto& missing = report_.missingAttachments;
  // Offers the index a new entry would get; a known path keeps its old one. For the paths a, b, a
  // the map holds a at 0 and b at 1, and the third call raises the count of entry 0 to 2. The list
  // must therefore not be reordered or shortened meanwhile.
  const auto [known, isNew] = missingIndex_.try_emplace(path, missing.size());
  if (isNew) {
    missing.emplace_back(path, 1);
  } else {
    ++missing[known->second].second;
  }
  frontEnd_.AttachmentMissing(path);
}

void ReportingUi::MailboxAlreadyConverted(const std::string& destPath) {
  resumedAfter_ = -1;
  ++report_.mailboxesAlreadyConverted;
  frontEnd_.MailboxAlreadyConverted(destPath);
}

void ReportingUi::MailboxResumed(const std::string& destPath, int messagesBefore) {
  resumedAfter_ = messagesBefore;
  frontEnd_.MailboxResumed(destPath, messagesBefore);
}

void ReportingUi::MailboxStopped(const std::string& destPath, int messagesConverted) {
  resumedAfter_ = -1;
  ++report_.mailboxesStopped;
  report_.messagesConverted += messagesConverted;
  report_.messagesStopped += messagesConverted;
  frontEnd_.MailboxStopped(destPath, messagesConverted);
}

void ReportingUi::MailboxKeptBeforeFailure(const std::string& destPath, int messagesConverted) {
  report_.messagesConverted += messagesConverted;
  report_.messagesBeforeFailure += messagesConverted;
  frontEnd_.MailboxKeptBeforeFailure(destPath, messagesConverted);
}

void ReportingUi::MessagesPassedOver(const std::string& sourcePath, int count) {
  report_.messagesPassedOver += count;
  frontEnd_.MessagesPassedOver(sourcePath, count);
}

void ReportingUi::MailboxRescued(const std::string& sourcePath) {
  ++report_.mailboxesRescued;
  frontEnd_.MailboxRescued(sourcePath);
}

void ReportingUi::MailboxWrittenChecked(const std::string& destPath, int messageCount) {
  ++report_.mailboxesChecked;
  report_.messagesChecked += messageCount;
  frontEnd_.MailboxWrittenChecked(destPath, messageCount);
}

void ReportingUi::MailboxUnprotected(const std::string& destPath) {
  report_.unprotectedMailboxes.push_back(destPath);
  frontEnd_.MailboxUnprotected(destPath);
}

void ReportingUi::AttachmentFoundElsewhere(const std::string& written, const std::string& used) {
  // Listed once, however many messages name it.
  if (foundElsewhere_.insert(written).second) {
    // The first `used` met for a written path is the one that stays in the report.
    report_.attachmentsFoundElsewhere.emplace_back(written, used);
  }
  frontEnd_.AttachmentFoundElsewhere(written, used);
}

void ReportingUi::AttachmentTakenFromOutside(const std::string& written, const std::string& used) {
  if (takenFromOutside_.insert(used).second) {
    report_.attachmentsFromOutside.emplace_back(written, used);
  }
  frontEnd_.AttachmentTakenFromOutside(written, used);
}

void ReportingUi::ProblemReported(const std::string& text) {
  report_.problems.push_back(text);
  frontEnd_.ProblemReported(text);
}

}  // namespace app
