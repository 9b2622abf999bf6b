#include "app/win32/Dpi.h"

#include <cwchar>
#include <vector>

namespace app::win32 {

namespace {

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
  return ::MulDiv(designPixels, dpi, 96);
}

HFONT MakeFont(int designHeight, int weight, int dpi, int width = 0) {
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
  const auto stored = reinterpret_cast<INT_PTR>(::GetPropW(form, kDpiProperty));
  return stored > 0 ? static_cast<int>(stored) : ScreenDpi();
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

void ForgetDpi(HWND form) {
  ::RemovePropW(form, kDpiProperty);
}

void FollowDpiChange(HWND form, WPARAM wParam, LPARAM lParam) {
  const int from = FormDpi(form);
  const int to = HIWORD(wParam);
  const auto* suggested = reinterpret_cast<const RECT*>(lParam);
  if (to > 0 && to != from) {
    ::SetPropW(form, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(to)));
    struct Change {
      int from, to;
    } change{from, to};
    // Every control keeps its design place: positions and sizes scale, and
    // the fonts are made again for the new density.
    ::EnumChildWindows(
        form,
        [](HWND child, LPARAM data) -> BOOL {
          const auto& c = *reinterpret_cast<const Change*>(data);
          // The parts of a system control (the combo box inside the image
          // combo box) follow their control by themselves; the program's own
          // forms and containers are the classes named "Vi36Dova...".
          wchar_t parentClass[64] = {};
          ::GetClassNameW(::GetParent(child), parentClass, 64);
          if (std::wcsncmp(parentClass, L"Vi36Dova", 8) != 0) return TRUE;
          RECT frame;
          ::GetWindowRect(child, &frame);
          ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&frame), 2);
          ::SetWindowPos(
              child, nullptr, ::MulDiv(frame.left, c.to, c.from), ::MulDiv(frame.top, c.to, c.from),
              ::MulDiv(frame.right - frame.left, c.to, c.from),
              ::MulDiv(frame.bottom - frame.top, c.to, c.from), SWP_NOZORDER | SWP_NOACTIVATE);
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

}  // namespace app::win32
