#include "app/win32/MessageLoop.h"

#include <cwchar>
#include <vector>

#include "app/win32/ControlIds.h"

namespace app::win32 {

namespace {

bool IsMultiLineEdit(HWND window) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  return std::wcscmp(className, WC_EDITW) == 0 &&
         (::GetWindowLongPtrW(window, GWL_STYLE) & ES_MULTILINE) != 0;
}

}  // namespace

void DispatchWithDialogKeys(MSG& message) {
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  // A multi-line edit (a read-only report) keeps Enter and Esc for itself
  // and, on some systems, answers them by posting keys to the window's
  // buttons on its own; here they press OK or Cancel once, as anywhere else
  // in the window.
  if (root != nullptr && message.message == WM_KEYDOWN &&
      (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) &&
      IsMultiLineEdit(message.hwnd)) {
    const int command = message.wParam == VK_RETURN ? kIdOk : kIdCancel;
    ::SendMessageW(root, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    return;
  }
  if (root != nullptr && ::IsDialogMessageW(root, &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

void RunModal(HWND dialog, HWND focus, const std::function<bool()>& done) {
  // Every other enabled window of this thread is disabled while the dialog
  // is open, and enabled again after it.
  std::vector<HWND> disabled;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM list) -> BOOL {
        auto& windows = *reinterpret_cast<std::vector<HWND>*>(list);
        if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled));
  std::erase(disabled, dialog);
  for (HWND window : disabled) ::EnableWindow(window, FALSE);
  ::ShowWindow(dialog, SW_SHOW);
  ::SetForegroundWindow(dialog);
  if (focus != nullptr) ::SetFocus(focus);
  if (focus != nullptr) ::SetFocus(focus);
  MSG message;
  bool quit = false;
  int quitCode = 0;
  while (!done()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = true;
      quitCode = static_cast<int>(message.wParam);
      break;
    }
    DispatchWithDialogKeys(message);
  }
  for (HWND window : disabled) {
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  ::ShowWindow(dialog, SW_HIDE);
  if (quit) ::PostQuitMessage(quitCode);
}

}  // namespace app::win32
