// One migration run started from the windows, on a worker thread of its own.
//
// The run talks to the user through this object (it is the run's
// `mail::MigrationUi`), which hands everything over to the view thread
// through `WindowViews::Post`: progress at most about 30 times a second,
// the latest state only, so the run never waits for painting; questions and
// message boxes are posted and the worker waits for the answer, so the view
// thread never waits for the run. The run's files go through an Env of its
// own, the system's but for its "process pending messages" hook, which
// passes the progress on while a large index loads or is written back.
//
// Created and destroyed on the view thread by `MainWindowLogic`. Destroying
// it before the run has ended asks the run to stop, answers every further
// question with "none" and waits for the worker to end.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/run/MigrationRun.h"
#include "app/ui/WindowViews.h"
#include "mail/MigrationUi.h"
#include "mail/RunReport.h"
#include "platform/Env.h"

namespace app::ui {

// The caption of the program's own message boxes.
inline constexpr const char* kProgramTitle = "VI36Dova";
// Put after the text of a run that would not fit in the free space.
inline constexpr const char* kStartShortOfRoomQuestion = "Start the migration all the same?";

// How a run ended.
struct RunOutcome {
  mail::RunReport report;
  bool failed = false;  // an error ended the run; `error` is its message
  std::string error;
};

class WindowRun final : private mail::MigrationUi {
 public:
  struct Hooks {
    // The run enables or disables the main window (view thread).
    std::function<void(bool enabled)> mainWindowEnabled;
    // The run has ended and its last box has been closed (view thread).
    std::function<void(RunOutcome outcome)> finished;
  };

  // `views` and `state` outlive this object; `state` is written by the
  // worker until `finished` has been called. The request's Env is replaced
  // by the run's own (see above).
  WindowRun(WindowViews& views, RunRequest request, RunState& state, Hooks hooks);
  ~WindowRun() override;
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Starts the worker. Once only.
  void Start();

  // While held, the run waits at its next stop check (after the message in
  // hand, between steps) and before it asks anything: for the time the user
  // is asked whether to stop. `Release(true)` stops it there.
  void Hold();
  void Release(bool stop);

  // Whether the user has closed the box that reports the run's end: the
  // worker then only winds up, and there is nothing left to stop (view thread).
  bool CompletionClosed() const;

  // How often progress may reach the view at most.
  static constexpr std::chrono::milliseconds kProgressInterval{33};

 private:
  struct Shared;

  // The system's Env, whose pending-messages turn publishes the progress;
  // the free space is what the request's Env tells.
  class RunEnv final : public platform::Env {
   public:
    RunEnv(WindowRun& run, platform::Env& requested) : run_(run), requested_(requested) {}
    void ProcessPendingMessages() override { run_.PublishProgress(false); }
    int64_t FreeSpace(const std::string& folder) override { return requested_.FreeSpace(folder); }

   private:
    WindowRun& run_;
    platform::Env& requested_;
  };

  void Work();
  // Hands the latest progress to the view: at once when `force`, otherwise
  // only when the last hand-over is at least kProgressInterval old.
  void PublishProgress(bool force);
  void WaitWhileHeld();
  // Posts `ask` to the view thread and waits for the answer it passes to its
  // callback; `fallback` when the run is abandoned first.
  template <class T>
  T AskView(T fallback, std::function<void(WindowViews&, std::function<void(T)>)> ask);
  // Shows `box` and waits until it is closed; `endsRun` for the box that
  // reports the run's end (see CompletionClosed()).
  void ShowBoxAndWait(MessageBoxRequest box, bool endsRun);

  // mail::MigrationUi, called on the worker.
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
  void PasswordRefused(const std::string& fileName) override;
  bool ProtectionKept() const override { return protectionKept_; }
  bool StopRequested() override;
  // Asked as a yes-or-no question; no answer (the window gone) is a no.
  bool StartShortOfRoom(const std::string& text) override;
  void ShowCompletion(const std::string& text, const std::string& caption,
                      const mail::RunReport& report) override;
  void MailboxConverted(const std::string& destPath, int messageCount) override;
  void MailboxStopped(const std::string& destPath, int messagesConverted) override;

  WindowViews& views_;
  RunEnv env_;  // before the request, which it is made from
  const RunRequest request_;
  RunState& state_;
  Hooks hooks_;
  std::shared_ptr<Shared> shared_;
  std::thread worker_;

  // Worker only.
  ProgressState latest_;
  bool progressOpen_ = false;     // between ShowProgress and CloseProgress
  bool passwordRefused_ = false;  // the next password question says so
  bool protectionKept_ = false;   // the last password answer's check box
  std::chrono::steady_clock::time_point nextPublish_{};
};

}  // namespace app::ui
