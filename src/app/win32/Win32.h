// The Windows API as the window views see it: wide ("W") functions, and the
// conversions between the core's 8-bit texts (the system's ANSI code page,
// which is how the core names files) and the windows' UTF-16 texts.
// Included by src/app/win32/ alone.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
// windows.h first.
#include <commctrl.h>

#include <string>

#include "platform/windows/CodePageText.h"

namespace app::win32 {

inline std::wstring Wide(const std::string& text) {
  return platform::WideFromAnsi(text);
}

inline std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

// The ANSI form of `text` without best-fit stand-ins: a character the code
// page cannot hold becomes "?", and `held` says whether there was none.
inline std::string NarrowExactly(const std::wstring& text, bool& held) {
  BOOL lost = FALSE;
  held = true;
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0, "?", &lost);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        narrow.data(), size, "?", &lost);
  held = lost == FALSE;
  return narrow;
}

// The text of a window.
inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace app::win32
