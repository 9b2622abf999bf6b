// The command line's side of the migration run: answers from the options,
// messages on the standard streams, progress on a terminal, and the counts
// for the closing summary.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "mail/MigrationUi.h"
#include "platform/PasswordFile.h"

namespace cli {

struct ConsoleOptions {
  bool quiet = false;
  bool verbose = false;
  bool showProgress = false;  // standard error is a terminal and not quiet
  std::string account;        // empty: the first account
  // From --password-file: each is tried in turn on every protected file.
  platform::PasswordList passwords;
  // --force: a run starts even when it would not fit in the free space.
  bool force = false;
};

class ConsoleUi final : public mail::MigrationUi {
 public:
  ConsoleUi(ConsoleOptions options, std::FILE* out, std::FILE* err);
  ~ConsoleUi() override;

  void ShowMessageBox(const std::string& text, const std::string& caption,
                      mail::MessageIcon icon) override;
  void ShowMessage(const std::string& text) override;
  void ShowProgress(const std::string& sourceFolder, const std::string& destFolder) override;
  void SetProgressMailbox(const std::string& mailboxPath, int messageCount,
                          int messagesDone) override;
  void SetProgressMessage(int position, const std::string& text) override;
  void CloseProgress() override;
  int ChooseDestinationAccount(const std::vector<std::string>& accountNames) override;
  bool RequestPassword(const std::string& fileName, std::string& password) override;
  std::string PasswordRemedy() const override { return "use --password-file FILE"; }
  int PasswordAnswersAllowed() const override;
  // True once SIGINT or SIGTERM has asked the program to stop.
  bool StopRequested() override;
  bool StartShortOfRoom(const std::string& /*text*/) override { return options_.force; }
  void ShowCompletion(const std::string& text, const std::string& caption,
                      const mail::RunReport& report) override;
  void ProblemReported(const std::string& text) override;

  // True when an error was shown that the run went on from.
  bool HadFailures() const { return failures_ > 0; }

 private:
  void ClearProgressLine();

  static constexpr std::chrono::milliseconds kRedrawInterval{33};

  ConsoleOptions options_;
  std::FILE* out_;
  std::FILE* err_;
  std::string mailbox_;
  int messageCount_ = 0;
  bool progressLineShown_ = false;
  std::chrono::steady_clock::time_point lastDraw_;
  int failures_ = 0;
  std::string passwordAskedFor_;  // the file the last password was given for
  size_t nextPassword_ = 0;       // the next of `passwords` to give it
};

}  // namespace cli
