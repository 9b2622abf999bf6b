#include "app/win32/WindowClass.h"

#include "app/win32/Dpi.h"

namespace app::win32 {

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, HICON icon) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (::GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = background;
  type.hIcon = icon;
  type.lpszClassName = name;
  ::RegisterClassExW(&type);
}

LRESULT UnownedWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCDESTROY) ForgetDpi(window);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace app::win32
