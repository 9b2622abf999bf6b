// The window classes of the program and their one window procedure.
//
// A window belongs to an object, its owner: the owner rides in as the create
// parameter of CreateWindowExW (CreateForm's `self`), is kept in the
// window's user data from WM_NCCREATE on, and takes every message through
// its member `LRESULT HandleMessage(HWND, UINT, WPARAM, LPARAM)` up to and
// including WM_NCDESTROY, after which the window has no owner. Messages a
// window gets without an owner (those before WM_NCCREATE, and those after
// its owner let it go with ReleaseWindow) have the default handling.
//
// Everything here runs on the view thread.
#pragma once

#include "app/win32/Win32.h"

namespace app::win32 {

// Registers a window class once per name (later calls do nothing).
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr,
                         HICON icon = nullptr);

// No message of `window` reaches its owner after this: for an owner that
// goes before its window.
inline void ReleaseWindow(HWND window) {
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// The handling of a message of a window without an owner.
LRESULT UnownedWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window procedure of a class whose windows belong to `Owner`s.
template <class Owner>
LRESULT CALLBACK OwnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return UnownedWindowMessage(window, message, wParam, lParam);
  // Let go first: the owner may end with its window.
  if (message == WM_NCDESTROY) ReleaseWindow(window);
  return owner->HandleMessage(window, message, wParam, lParam);
}

}  // namespace app::win32
