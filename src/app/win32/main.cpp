// The program vi36dova on Windows: the main window and its message loop.
#include <objbase.h>

#include "app/win32/MainWindow.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The shell's folder browser wants a single-threaded COM apartment.
  const HRESULT com = ::OleInitialize(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&controls);
  int code = 0;
  {
    app::win32::MainWindow frmMain;
    frmMain.Show();
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      app::win32::DispatchWithDialogKeys(message);
    }
    code = static_cast<int>(message.wParam);
  }
  if (SUCCEEDED(com)) ::OleUninitialize();
  return code;
}
