// Views without a toolkit for the window logic's tests: posted tasks wait in
// a queue that the test's thread runs (it plays the view thread), every call
// is recorded, and questions are answered by handlers the test sets.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/ui/WindowViews.h"

namespace ui_test {

class FakeViews : public app::ui::WindowViews {
 public:
  // Answers; each may also act on the logic first (click Stop, say).
  std::function<int(const std::vector<std::string>&)> onChooseAccount = [](const auto&) {
    return 0;
  };
  std::function<bool(const std::string&)> onAskYesNo = [](const std::string&) { return true; };
  std::function<void(const app::ui::MessageBoxRequest&)> onMessageBox;
  std::function<void()> onOpenProgress;
  std::function<void(const app::ui::ProgressState&)> onProgress;
  std::function<void()> onCloseProgress;
  // When false, ChooseAccount keeps its callback in `pendingAccount` unanswered.
  bool answerAccount = true;
  std::function<void(int)> pendingAccount;

  // What the logic did to the windows.
  std::vector<std::string> log;  // "enabled 0", "convert 1", "open progress", ...
  std::vector<app::ui::MessageBoxRequest> boxes;
  std::vector<app::ui::ProgressState> progress;
  std::vector<std::string> questions;
  std::vector<app::ui::PasswordQuestion> passwordQuestions;
  // The answers to the password questions; none: no password given.
  std::function<app::ui::PasswordAnswer(const app::ui::PasswordQuestion&)> onPassword;
  int closes = 0;
  bool mainWindowEnabled = true;
  bool convertEnabled = true;
  bool progressOpen = false;
  std::string sourceText, destText;

  void Post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    posted_.notify_one();
  }

  // Runs posted tasks on this thread until `done` holds; fails after `limit`.
  void RunUntil(const std::function<bool()>& done,
                std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) {
          ADD_FAILURE() << "the view thread waited in vain";
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  // Runs the tasks queued now, without waiting for more.
  void RunPending() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
  }

  void SetFolderTexts(const std::string& source, const std::string& dest) override {
    sourceText = source;
    destText = dest;
    log.push_back("texts " + source + " | " + dest);
  }
  void SetMainWindowEnabled(bool enabled) override {
    mainWindowEnabled = enabled;
    log.push_back(enabled ? "enabled 1" : "enabled 0");
  }
  void SetConvertEnabled(bool enabled) override {
    convertEnabled = enabled;
    log.push_back(enabled ? "convert 1" : "convert 0");
  }
  void CloseMainWindow() override {
    ++closes;
    log.push_back("close main window");
  }
  void OpenProgressWindow(const std::string& source, const std::string& dest) override {
    progressOpen = true;
    log.push_back("open progress " + source + " | " + dest);
    if (onOpenProgress) onOpenProgress();
  }
  void ShowProgress(const app::ui::ProgressState& state) override {
    EXPECT_TRUE(progressOpen);
    progress.push_back(state);
    if (onProgress) onProgress(state);
  }
  void CloseProgressWindow() override {
    progressOpen = false;
    log.push_back("close progress");
    if (onCloseProgress) onCloseProgress();
  }
  void ShowMessageBox(const app::ui::MessageBoxRequest& box,
                      std::function<void()> closed) override {
    boxes.push_back(box);
    log.push_back("box " + box.caption + ": " + box.text);
    if (onMessageBox) onMessageBox(box);
    closed();
  }
  void AskYesNo(const std::string& text, const std::string& caption,
                std::function<void(bool)> answer) override {
    questions.push_back(caption + ": " + text);
    answer(onAskYesNo(text));
  }
  void ChooseAccount(const std::vector<std::string>& names,
                     std::function<void(int)> answer) override {
    log.push_back("choose account");
    if (!answerAccount) {
      pendingAccount = std::move(answer);
      return;
    }
    answer(onChooseAccount(names));
  }
  void AskPassword(const app::ui::PasswordQuestion& question,
                   std::function<void(app::ui::PasswordAnswer)> answer) override {
    log.push_back("password " + question.fileName);
    passwordQuestions.push_back(question);
    answer(onPassword ? onPassword(question) : app::ui::PasswordAnswer{});
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace ui_test
