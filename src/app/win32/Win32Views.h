// The Win32 windows as the views of the window logic: the main window's
// controls, the progress window, the account prompt, the password question
// and the message boxes.
//
// Owned by the main window. Posted tasks run on the view thread through a
// message-only window and are dropped when this object is gone. Everything
// but `Post` runs on the view thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/ui/WindowViews.h"
#include "app/win32/Win32.h"

namespace app::win32 {

class ProgressWindow;

// What the views reach of the main window.
struct MainWindowControls {
  HWND window = nullptr;
  HWND sourceEdit = nullptr;
  HWND destEdit = nullptr;
  HWND convert = nullptr;
};

class Win32Views final : public ui::WindowViews {
 public:
  Win32Views();
  ~Win32Views() override;
  Win32Views(const Win32Views&) = delete;
  Win32Views& operator=(const Win32Views&) = delete;

  // The main window's controls, once they exist (before the logic calls).
  void Bind(MainWindowControls main) { main_ = main; }

  // The messages of its task window (OwnedWindowProcedure), on which the
  // tasks posted from the worker run.
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Called when the user asks the progress window to stop the run.
  std::function<void()> onStop;

  void Post(std::function<void()> task) override;
  void SetFolderTexts(const std::string& sourceFolder, const std::string& destFolder) override;
  void SetMainWindowEnabled(bool enabled) override;
  void SetConvertEnabled(bool enabled) override;
  void CloseMainWindow() override;
  void OpenProgressWindow(const std::string& sourceFolder, const std::string& destFolder) override;
  void ShowProgress(const ui::ProgressState& state) override;
  void CloseProgressWindow() override;
  void ShowMessageBox(const ui::MessageBoxRequest& box, std::function<void()> closed) override;
  void AskYesNo(const std::string& text, const std::string& caption,
                std::function<void(bool)> answer) override;
  void ChooseAccount(const std::vector<std::string>& accountNames,
                     std::function<void(int)> answer) override;
  void AskPassword(const ui::PasswordQuestion& question,
                   std::function<void(ui::PasswordAnswer)> answer) override;

 private:
  void RunNextTask();
  // The window a box belongs to: the progress window while it is shown,
  // else the main window unless its controls are disabled.
  HWND BoxOwner() const;

  MainWindowControls main_;
  // The main window's controls that a run disabled, to be enabled after it;
  // empty while the main window takes input.
  std::vector<HWND> disabledByRun_;
  bool mainWindowEnabled_ = true;
  std::unique_ptr<ProgressWindow> progress_;
  HWND taskWindow_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace app::win32
