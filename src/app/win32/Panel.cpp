#include "app/win32/Panel.h"

#include "app/win32/Dpi.h"
#include "app/win32/WindowClass.h"

namespace app::win32 {

namespace {

constexpr wchar_t kPanelClass[] = L"Vi36DovaPanel";

// The owner of a panel window, made with it and deleted at its end.
struct Panel {
  PanelLook look;
  UINT edge;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

LRESULT Panel::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCDESTROY:
      delete this;
      break;
    case WM_ERASEBKGND: {
      RECT area;
      ::GetClientRect(window, &area);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::FillRect(dc, &area,
                 look == PanelLook::White ? static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))
                                          : ::GetSysColorBrush(COLOR_BTNFACE));
      if (edge != 0) ::DrawEdge(dc, &area, edge, BF_RECT);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
      return StaticColours(reinterpret_cast<HDC>(wParam), look);
    case WM_COMMAND:
    case WM_NOTIFY:
      return ::SendMessageW(::GetParent(window), message, wParam, lParam);
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreatePanel(HWND parent, int x, int y, int width, int height, int id, PanelLook look,
                 UINT edge) {
  RegisterWindowClass(kPanelClass, OwnedWindowProcedure<Panel>);
  return ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, Scale(x), Scale(y),
                           Scale(width), Scale(height), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), new Panel{look, edge});
}

LRESULT StaticColours(HDC dc, PanelLook look) {
  if (look == PanelLook::White) {
    ::SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
  }
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace app::win32
