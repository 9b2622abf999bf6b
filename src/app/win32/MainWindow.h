// TfrmMain: the main window, where the user names the 3.5 installation and
// the destination, ticks what to convert and presses Convert or Close. The
// window's controls feed the window logic; the logic answers through the
// views.
//
// One per program, on the view thread. Closing the window (Close, Esc, its
// close box) ends the message loop once the logic lets it close.
#pragma once

#include <memory>

#include "app/ui/MainWindowLogic.h"
#include "app/win32/Win32.h"
#include "app/win32/Win32Views.h"

namespace app::win32 {

class MainWindow {
 public:
  MainWindow();
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Window() const { return window_; }
  void Show();

  // The messages of its window (OwnedWindowProcedure).
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void Command(int id, int code);
  // Reads both folder edits into the logic (their one change handler).
  void FolderEditChanged();

  HWND window_ = nullptr;
  HWND chkConvertMail_ = nullptr;
  HWND chkConvertAddressBook_ = nullptr;
  HWND chkConvertSignatures_ = nullptr;
  HWND sourceEdit_ = nullptr;
  HWND destEdit_ = nullptr;
  HWND btnConvert_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  bool bound_ = false;    // the controls feed the logic
  // The views go after the logic, which refers to them.
  std::unique_ptr<Win32Views> views_;
  std::unique_ptr<ui::MainWindowLogic> logic_;
};

}  // namespace app::win32
