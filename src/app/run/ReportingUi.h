// A `MigrationUi` that passes every call on to the front end's and records
// what the conversions report into a `RunReport`. The run wraps the front
// end's interface in one, so that the report is built in one place whatever
// the front end.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mail/MigrationUi.h"
#include "mail/RunReport.h"

namespace app {

class ReportingUi final : public mail::MigrationUi {
 public:
  // Both outlive this object.
  ReportingUi(mail::MigrationUi& frontEnd, mail::RunReport& report)
      : frontEnd_(frontEnd), report_(report) {}
  ReportingUi(const ReportingUi&) = delete;
  ReportingUi& operator=(const ReportingUi&) = delete;

  void ShowMessageBox(const std::string& text, const std::string& caption,
                      mail::MessageIcon icon) override;
  void ShowMessage(const std::string& text) override;
  void SetMainWindowEnabled(bool enabled) override;
  void ShowProgress(const std::string& sourceFolder, const std::string& destFolder) override;
  void SetProgressMailbox(const std::string& mailboxPath, int messageCount,
                          int messagesDone) override;
  void SetProgressMessage(int position, const std::string& text) override;
  void CloseProgress() override;
  int ChooseDestinationAccount(const std::vector<std::string>& accountNames) override;
  bool RequestPassword(const std::string& fileName, std::string& password) override;
  std::string PasswordRemedy() const override;
  int PasswordAnswersAllowed() const override { return frontEnd_.PasswordAnswersAllowed(); }
  void PasswordRefused(const std::string& fileName) override {
    frontEnd_.PasswordRefused(fileName);
  }
  bool ProtectionKept() const override { return frontEnd_.ProtectionKept(); }
  bool StopRequested() override;
  bool StartShortOfRoom(const std::string& text) override {
    return frontEnd_.StartShortOfRoom(text);
  }
  void ShowCompletion(const std::string& text, const std::string& caption,
                      const mail::RunReport& report) override;

  void MailboxConverted(const std::string& destPath, int messageCount) override;
  void MailboxFailed(const std::string& sourcePath, const std::string& message) override;
  void AttachmentMissing(const std::string& path) override;
  void MailboxAlreadyConverted(const std::string& destPath) override;
  void MailboxResumed(const std::string& destPath, int messagesBefore) override;
  void MailboxStopped(const std::string& destPath, int messagesConverted) override;
  void MailboxKeptBeforeFailure(const std::string& destPath, int messagesConverted) override;
  void MessagesPassedOver(const std::string& sourcePath, int count) override;
  void MailboxRescued(const std::string& sourcePath) override;
  void MailboxWrittenChecked(const std::string& destPath, int messageCount) override;
  void MailboxUnprotected(const std::string& destPath) override;
  void AttachmentFoundElsewhere(const std::string& written, const std::string& used) override;
  void AttachmentTakenFromOutside(const std::string& written, const std::string& used) override;
  void ProblemReported(const std::string& text) override;

 private:
  mail::MigrationUi& frontEnd_;
  mail::RunReport& report_;
  // Where each missing path stands in the report's list.
  std::unordered_map<std::string, size_t> missingIndex_;
  std::unordered_set<std::string> foundElsewhere_;
  std::unordered_set<std::string> takenFromOutside_;  // by the path used
  // The mailbox in hand was continued after this many messages; it is
  // counted when its outcome is known (converted, failed or stopped).
  int resumedAfter_ = -1;
};

}  // namespace app
