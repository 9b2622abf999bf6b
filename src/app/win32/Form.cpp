/*
 * Supplies the layout and message handling that the program's windows share. Design pixels become
 * screen pixels through the screen's density, while a form that has received WM_DPICHANGED carries
 * its own density as a window property, which the next change scales from. Fonts are cached by
 * density and handed out as shared handles. Panels own a small heap record and relay their
 * children's notifications upwards, and RunModal pumps messages through DispatchWithDialogKeys
 * until its caller's condition holds.
 */
#include "app/win32/Form.h"

#include <cwchar>
#include <vector>

#include "app/win32/ControlIds.h"

namespace app::win32 {

namespace {

// The buffer may cut a long class name short, which does no harm to the comparison: 15 characters
// can never equal the short edit class name.
bool IsMultiLineEdit(HWND window) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  return std::wcscmp(className, WC_EDITW) == 0 &&
         (::GetWindowLongPtrW(window, GWL_STYLE) & ES_MULTILINE) != 0;
}

// Read once, at the first call, and fixed from then on. Scale and FormFont therefore keep giving
// sizes for this density even after a form has moved to another one.
int ScreenDpi() {
  static const int dpi = [] {
    HDC screen = ::GetDC(nullptr);
    const int value = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

int ScaleFor(int designPixels, int dpi) {
  // MulDiv rounds to the nearest whole pixel: 11 design pixels at 120 dots per inch are 13.75, so
  // 14.
  return ::MulDiv(designPixels, dpi, 96);
}

HFONT MakeFont(int designHeight, int weight, int dpi, int width = 0) {
  // The minus sign asks for a character height rather than a cell height. A width of 0 leaves the
  // proportions to the font mapper.
  return ::CreateFontW(-ScaleFor(designHeight, dpi), width, 0, 0, weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
}

// The width of `text` in `font`, and the font's average character width.
SIZE Measure(HFONT font, const wchar_t* text, int* averageWidth) {
  HDC screen = ::GetDC(nullptr);
  const HGDIOBJ old = ::SelectObject(screen, font);
  SIZE size{};
  ::GetTextExtentPoint32W(screen, text, static_cast<int>(std::wcslen(text)), &size);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  if (averageWidth != nullptr) *averageWidth = metrics.tmAveCharWidth;
  return size;
}

// The layouts were drawn for the narrow 8 point bitmap face. Where the
// system stands a wider face in for it, the face is narrowed until the
// longest text of the windows fits the width it has in the design.
HFONT MakeFormFont(int designHeight, int weight, const wchar_t* longest, int designWidth, int dpi) {
  HFONT font = MakeFont(designHeight, weight, dpi);
  int average = 0;
  if (Measure(font, longest, &average).cx <= ScaleFor(designWidth, dpi)) return font;
  // Tries one unit narrower each time and deletes the rejected font first, so one handle is alive
  // at a time. With an average of 6 at 96 dots per inch it tries 5, 4 and 3. If even the last is
  // too wide, that narrowest font is returned.
  for (int width = average - 1; width >= ScaleFor(3, dpi); --width) {
    ::DeleteObject(font);
    font = MakeFont(designHeight, weight, dpi, width);
    if (Measure(font, longest, nullptr).cx <= ScaleFor(designWidth, dpi)) break;
  }
  return font;
}

// The fonts made so far, by dots per inch; kept for the program's life.
struct FontPair {
  int dpi;
  HFONT form;
  HFONT title;
};

// The reference points into a vector that grows when a new density is met, so callers must copy
// the handle out at once and not hold the reference across another call.
const FontPair& FontsFor(int dpi) {
  static std::vector<FontPair> fonts;
  for (const FontPair& pair : fonts) {
    if (pair.dpi == dpi) return pair;
  }
  // The rules notice of the main window beside its check mark, and the
  // banner's title, are the longest texts of their fonts.
  fonts.push_back(
      {dpi,
       MakeFormFont(11, FW_NORMAL, L"Because of design changes, message rules cannot be migrated",
                    300, dpi),
       MakeFormFont(13, FW_BOLD, L"Welcome to Torvane migration utility", 279, dpi)});
  return fonts.back();
}

constexpr wchar_t kDpiProperty[] = L"Vi36DovaDpi";

// The dots per inch a form is laid out for.
int FormDpi(HWND form) {
  // GetPropW gives null for a form whose density never changed; such a form is still laid out for
  // the screen's density.
  const auto stored = reinterpret_cast<INT_PTR>(::GetPropW(form, kDpiProperty));
  return stored > 0 ? static_cast<int>(stored) : ScreenDpi();
}

constexpr wchar_t kPanelClass[] = L"Vi36DovaPanel";

// Allocated by CreatePanel, kept in the window's user data and owned by the window until
// WM_NCDESTROY.
struct PanelData {
  PanelLook look;
  UINT edge;
};

LRESULT CALLBACK PanelProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has stored the record, hence the null checks in the painting messages
  // below.
  auto* data = reinterpret_cast<PanelData*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets, so nothing can read the record after this.
      delete data;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND: {
      if (data == nullptr) break;
      RECT area;
      ::GetClientRect(window, &area);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::FillRect(dc, &area,
                 data->look == PanelLook::White ? static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))
                                                : ::GetSysColorBrush(COLOR_BTNFACE));
      // Drawn after the fill, which would otherwise cover the bevel. Returning 1 tells the system
      // that the background is done.
      if (data->edge != 0) ::DrawEdge(dc, &area, data->edge, BF_RECT);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
      if (data != nullptr) return StaticColours(reinterpret_cast<HDC>(wParam), data->look);
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
      // Passing the message on unchanged lets controls inside a panel reach the form's handler as
      // if they were its own children.
      return ::SendMessageW(::GetParent(window), message, wParam, lParam);
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int Scale(int designPixels) {
  return ::MulDiv(designPixels, ScreenDpi(), 96);
}

HFONT FormFont() {
  return FontsFor(ScreenDpi()).form;
}

HFONT TitleFont() {
  return FontsFor(ScreenDpi()).title;
}

// Window properties have to be removed before their window is gone, so this must run while the
// handle is still valid.
void ForgetDpi(HWND form) {
  ::RemovePropW(form, kDpiProperty);
}

void FollowDpiChange(HWND form, WPARAM wParam, LPARAM lParam) {
  // Read before the new density is stored below, since the scaling needs both values.
  const int from = FormDpi(form);
  const int to = HIWORD(wParam);
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  // The same density again would change nothing, so the controls are left alone and only the
  // suggested rectangle is applied.
  if (to > 0 && to != from) {
    ::SetPropW(form, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(to)));
    // The callback is a plain function pointer and cannot capture, so both densities travel
    // through its LPARAM. The enumeration ends before this local goes out of scope.
    struct Change {
      int from, to;
    } change{from, to};
    // Every control keeps its design place: positions and sizes scale, and
    // the fonts are made again for the new density.
    ::EnumChildWindows(
        form,
        [](HWND child, LPARAM data) -> BOOL {
          // EnumChildWindows also visits children of children, so each window is judged and placed
          // relative to its direct parent, not to the form.
          const auto& c = *reinterpret_cast<const Change*>(data);
          // The parts of a system control (the combo box inside the image
          // combo box) follow their control by themselves; the program's own
          // forms and containers are the classes named "Vi36Dova...".
          wchar_t parentClass[64] = {};
          ::GetClassNameW(::GetParent(child), parentClass, 64);
          if (std::wcsncmp(parentClass, L"Vi36Dova", 8) != 0) return TRUE;
          // Window rectangles are in screen coordinates and SetWindowPos wants the parent's. From
          // 96 to 144 a left of 16 becomes 24 and a width of 73 becomes 110. Each step scales the
          // already rounded pixels, not the design values.
          RECT frame;
          ::GetWindowRect(child, &frame);
          ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&frame), 2);
          ::SetWindowPos(
              child, nullptr, ::MulDiv(frame.left, c.to, c.from), ::MulDiv(frame.top, c.to, c.from),
              ::MulDiv(frame.right - frame.left, c.to, c.from),
              ::MulDiv(frame.bottom - frame.top, c.to, c.from), SWP_NOZORDER | SWP_NOACTIVATE);
          // Null means that the control uses the system font or has none; it is left so. The title
          // font is recognised by its shared handle, and any other font is replaced by the form
          // font.
          const auto font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
          if (font != nullptr) {
            const HFONT next =
                font == FontsFor(c.from).title ? FontsFor(c.to).title : FontsFor(c.to).form;
            ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(next), TRUE);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&change));
  }
  if (suggested != nullptr) {
    ::SetWindowPos(form, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::InvalidateRect(form, nullptr, TRUE);
}

void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background, HICON icon) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Window classes belong to the module and outlive single windows, so callers may register before
  // every creation. The first registration's procedure, brush and icon stay in force.
  if (::GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  // Redraws the whole window on a size change; otherwise a resized panel would keep parts of its
  // old bevel.
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = background;
  type.hIcon = icon;
  type.lpszClassName = name;
  ::RegisterClassExW(&type);
}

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

HWND CreatePanel(HWND parent, int x, int y, int width, int height, int id, PanelLook look,
                 UINT edge) {
  RegisterWindowClass(kPanelClass, PanelProcedure);
  // The record passes to the window through the create parameter, and PanelProcedure deletes it.
  return ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, Scale(x), Scale(y),
                           Scale(width), Scale(height), parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), new PanelData{look, edge});
}

// The text background is set to match the brush, or the text would stand in boxes of another
// colour. Both brushes belong to the system and must not be deleted by the caller.
LRESULT StaticColours(HDC dc, PanelLook look) {
  if (look == PanelLook::White) {
    ::SetBkColor(dc, RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
  }
  ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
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

void DispatchWithDialogKeys(MSG& message) {
  // Messages without a window, such as those posted to the thread, have no dialog to navigate and
  // go straight to dispatch.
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
  // IsDialogMessageW has already dispatched a message it accepts; dispatching it again would
  // handle it twice.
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
        // Windows that are already disabled are left out, so a nested modal loop does not enable
        // what an outer one has disabled.
        if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) windows.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled));
  // The dialog is a window of this thread too and must not be disabled with the others.
  std::erase(disabled, dialog);
  for (HWND window : disabled) ::EnableWindow(window, FALSE);
  ::ShowWindow(dialog, SW_SHOW);
  ::SetForegroundWindow(dialog);
  if (focus != nullptr) ::SetFocus(focus);
  if (focus != nullptr) ::SetFocus(focus);
  MSG message;
  bool quit = false;
  int quitCode = 0;
  // Checked before waiting, so a condition that already holds returns without needing another
  // message. It is checked again after each dispatched message.
  while (!done()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both leave the loop.
    if (got <= 0) {
      quit = true;
      quitCode = static_cast<int>(message.wParam);
      break;
    }
    DispatchWithDialogKeys(message);
  }
  // Enabled before the dialog is hidden, so that the system can activate one of these windows
  // instead of another program's. A handler may have destroyed some of them meanwhile, hence the
  // IsWindow test.
  for (HWND window : disabled) {
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  }
  ::ShowWindow(dialog, SW_HIDE);
  // This loop has consumed the quit message, so it is posted again with its code to end the outer
  // loop too.
  if (quit) ::PostQuitMessage(quitCode);
}

HICON LoadProgramIcon(int id, int designSize) {
  // Shared icons are kept by the system, so callers must not destroy the handle.
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, Scale(designSize), Scale(designSize),
                                         LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace app::win32
