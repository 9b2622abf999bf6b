// TfrmMailConvProgress: the window that shows the two folders of a run, the
// mailbox being converted and how far its conversion has come. Esc and the
// close box ask to stop the run (`onStop`); the window goes with the run.
//
// View thread only.
#pragma once

#include <functional>
#include <string>

#include "app/ui/WindowViews.h"
#include "app/win32/Win32.h"

namespace app::win32 {

class ProgressWindow {
 public:
  ProgressWindow(const std::string& sourceFolder, const std::string& destFolder);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  std::function<void()> onStop;

  HWND Window() const { return window_; }
  void ShowState(const ui::ProgressState& state);

  // The messages of its window (OwnedWindowProcedure).
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void SetLabel(HWND label, const std::wstring& text);

  HWND window_ = nullptr;
  HWND lblSourceFolder_ = nullptr;
  HWND lblDestFolder_ = nullptr;
  HWND lblMailbox_ = nullptr;
  HWND pb_ = nullptr;
  HWND lblProgress_ = nullptr;
  std::string mailbox_;
  int range_ = -1;
};

}  // namespace app::win32
