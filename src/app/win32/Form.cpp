#include "app/win32/Form.h"

#include "app/win32/Dpi.h"

namespace app::win32 {

HWND CreateForm(const wchar_t* className, const wchar_t* caption, int clientWidth, int clientHeight,
                HWND owner, void* self, DWORD exStyle) {
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // Lets Tab move into panels and pickers nested in the form. It is set before the frame is
  // computed, so that the same styles are used for measuring and for creating.
  exStyle |= WS_EX_CONTROLPARENT;
  // Starts as the client area; AdjustWindowRectEx then grows it by caption and borders, making
  // left and top negative. That is why the size is taken as a difference.
  RECT frame{0, 0, Scale(clientWidth), Scale(clientHeight)};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // The whole screen stands in should the work area query fail. In a work area 1920 wide, a window
  // 353 wide gets its left edge at (1920 - 353) / 2 = 783.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  return ::CreateWindowExW(exStyle, className, caption, kStyle, left, top, width, height, owner,
                           nullptr, ::GetModuleHandleW(nullptr), self);
}

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x,
                 int y, int width, int height, int id, DWORD exStyle) {
  HWND child = ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, Scale(x),
                                 Scale(y), Scale(width), Scale(height), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  // New controls start with the system font. FollowDpiChange later relies on this handle to find
  // out which font to replace.
  if (child != nullptr) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), 0);
  return child;
}

void SizeToText(HWND label) {
  const std::wstring text = WindowText(label);
  HDC dc = ::GetDC(label);
  // A fresh device context holds the system font, so the label's own font has to be selected
  // before measuring. The height comes from the font, so an empty label becomes zero wide but
  // stays one line high.
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(label, dc);
  ::SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(label, nullptr, TRUE);
}

}  // namespace app::win32
