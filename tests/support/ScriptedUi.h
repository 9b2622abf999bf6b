// A scripted user for migration runs in tests: answers are set beforehand,
// and every call is recorded as one line of `log` for the test to check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mail/MigrationUi.h"

namespace testing_support {

class ScriptedUi : public mail::MigrationUi {
 public:
  // Answers.
  int accountChoice = 0;  // index returned by ChooseDestinationAccount
  bool givePassword = false;
  std::string password;
  // When not empty: the answers to the password questions, in order, the
  // same `givePassword`/`password` once they are used up; nullopt cancels.
  std::vector<std::optional<std::string>> passwordAnswers;
  // Asks the run to stop once this many messages have been converted; -1: never.
  int stopAfterMessages = -1;

  // What happened, in order, e.g. "box Done: Migration completed!".
  std::vector<std::string> log;
  std::vector<std::string> accountsOffered;
  bool mainWindowEnabled = true;
  int passwordRequests = 0;
  int messagesStarted = 0;
  std::vector<std::string> missingAttachments;

  void ShowMessageBox(const std::string& text, const std::string& caption,
                      mail::MessageIcon) override {
    log.push_back("box " + caption + ": " + text);
  }
  void ShowMessage(const std::string& text) override { log.push_back("message: " + text); }
  void SetMainWindowEnabled(bool enabled) override {
    mainWindowEnabled = enabled;
    log.push_back(enabled ? "enable" : "disable");
  }
  void ShowProgress(const std::string& source, const std::string& dest) override {
    log.push_back("progress " + source + " -> " + dest);
  }
  void SetProgressMailbox(const std::string& path, int count, int done) override {
    log.push_back("mailbox " + path + " (" + std::to_string(count) + ")" +
                  (done > 0 ? " from " + std::to_string(done) : ""));
  }
  void SetProgressMessage(int position, const std::string& text) override {
    ++messagesStarted;
    log.push_back("at " + std::to_string(position) + ": " + text);
  }
  bool StopRequested() override {
    return stopAfterMessages >= 0 && messagesStarted >= stopAfterMessages;
  }
  void MailboxStopped(const std::string& path, int converted) override {
    log.push_back("stopped " + path + " after " + std::to_string(converted));
  }
  void MailboxConverted(const std::string& path, int converted) override {
    log.push_back("converted " + path + ": " + std::to_string(converted));
  }
  void MailboxAlreadyConverted(const std::string& path) override {
    log.push_back("already converted " + path);
  }
  void MailboxResumed(const std::string& path, int before) override {
    log.push_back("resumed " + path + " after " + std::to_string(before));
  }
  void MailboxUnprotected(const std::string& path) override {
    log.push_back("unprotected " + path);
  }
  void CloseProgress() override { log.push_back("close progress"); }
  void ProblemReported(const std::string& text) override { log.push_back("problem: " + text); }
  int ChooseDestinationAccount(const std::vector<std::string>& names) override {
    accountsOffered = names;
    log.push_back("choose account");
    return accountChoice;
  }
  bool RequestPassword(const std::string& fileName, std::string& answer) override {
    ++passwordRequests;
    log.push_back("password for " + fileName);
    if (!passwordAnswers.empty()) {
      const std::optional<std::string> next = passwordAnswers.front();
      passwordAnswers.erase(passwordAnswers.begin());
      if (next) answer = *next;
      return next.has_value();
    }
    if (givePassword) answer = password;
    return givePassword;
  }
  void AttachmentMissing(const std::string& path) override { missingAttachments.push_back(path); }

  // The log lines that start with `prefix`.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : log) {
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    }
    return found;
  }
};

}  // namespace testing_support
