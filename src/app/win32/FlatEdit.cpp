#include "app/win32/FlatEdit.h"

#include "app/win32/Dpi.h"

namespace app::win32 {

namespace {

constexpr int kBorder = 3;
constexpr UINT_PTR kSubclassId = 1;

// The cell height of the edit's font plus the border above and below.
void AdjustHeight(HWND edit) {
  HDC screen = ::GetDC(nullptr);
  const HGDIOBJ old =
      ::SelectObject(screen, reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  RECT frame;
  ::GetWindowRect(edit, &frame);
  ::SetWindowPos(edit, nullptr, 0, 0, frame.right - frame.left, metrics.tmHeight + 2 * kBorder,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Paints the border in the non-client band; `region` is a screen region,
// 0 for no clipping or 1 for the whole window.
void RedrawBorder(HWND edit, HRGN region) {
  HDC dc = ::GetWindowDC(edit);
  if (dc == nullptr) return;
  RECT frame;
  ::GetWindowRect(edit, &frame);
  if (region != nullptr && region != reinterpret_cast<HRGN>(1)) {
    if (::SelectClipRgn(dc, region) == ERROR) {
      HRGN whole = ::CreateRectRgnIndirect(&frame);
      ::SelectClipRgn(dc, whole);
      ::DeleteObject(whole);
    }
    ::OffsetClipRgn(dc, -frame.left, -frame.top);
  }
  RECT r{0, 0, frame.right - frame.left, frame.bottom - frame.top};
  // Outermost: the sunken hairline (shadow top and left, highlight bottom
  // and right).
  ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // Then a flat line: button face top and left, 3-D light bottom and right.
  const RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
  const RECT top{r.left, r.top, r.right - 1, r.top + 1};
  ::FillRect(dc, &left, ::GetSysColorBrush(COLOR_BTNFACE));
  ::FillRect(dc, &top, ::GetSysColorBrush(COLOR_BTNFACE));
  ::DrawEdge(dc, &r, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
  // Innermost: the window colour, also when the edit is disabled.
  ::InflateRect(&r, -1, -1);
  ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
  ::ReleaseDC(edit, dc);
}

LRESULT CALLBACK FlatEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
  switch (message) {
    case WM_NCCALCSIZE: {
      const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
      RECT* client = wParam != FALSE ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                     : reinterpret_cast<RECT*>(lParam);
      ::InflateRect(client, -kBorder, -kBorder);
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
      RedrawBorder(edit, reinterpret_cast<HRGN>(wParam));
      return result;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
      RedrawBorder(edit, nullptr);
      return result;
    }
    case WM_SETFONT: {
      const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
      AdjustHeight(edit);
      return result;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(edit, FlatEditProcedure, kSubclassId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

HWND CreateFlatEdit(HWND parent, int x, int y, int width, int id) {
  // No border of the system's own: the subclass reserves and paints its band.
  HWND edit = ::CreateWindowExW(
      0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, Scale(x), Scale(y),
      Scale(width), Scale(19), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      ::GetModuleHandleW(nullptr), nullptr);
  if (edit == nullptr) return nullptr;
  ::SetWindowSubclass(edit, FlatEditProcedure, kSubclassId, 0);
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), TRUE);
  return edit;
}

}  // namespace app::win32
