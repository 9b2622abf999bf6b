#include "platform/AnsiCodePage.h"

#include <climits>
#include <string>

#include "platform/windows/WindowsApi.h"

namespace platform {

namespace {

std::wstring Utf16FromCodePoints(std::u32string_view codePoints) {
  std::wstring text;
  text.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    if (c >= 0x10000) {
      c -= 0x10000;
      text += static_cast<wchar_t>(0xD800 + (c >> 10));
      text += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      text += static_cast<wchar_t>(c);
    }
  }
  return text;
}

}  // namespace

std::optional<std::string> AnsiFromCodePoints(std::u32string_view codePoints) {
  const std::wstring wide = Utf16FromCodePoints(codePoints);
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX / 4) return std::nullopt;
  const int wideLength = static_cast<int>(wide.size());
  // The UTF-8 code page holds every character, and takes no "used default" flag.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultFlag = utf8 ? nullptr : &usedDefault;
  const int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0,
                                         nullptr, usedDefaultFlag);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string text(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, text.data(), length, nullptr,
                          usedDefaultFlag) != length ||
      usedDefault) {
    return std::nullopt;
  }
  // Without best fit, a character the code page lacks can still come back
  // as its default character: only a round trip proves the bytes.
  std::wstring back(wide.size(), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text.data(), length, back.data(), wideLength) != wideLength ||
      back != wide) {
    return std::nullopt;
  }
  return text;
}

bool IsAnsiText(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::string AnsiCodePageName() {
  const UINT codePage = GetACP();
  if (codePage >= 1250 && codePage <= 1258) return "Windows-" + std::to_string(codePage);
  return "code page " + std::to_string(codePage);
}

}  // namespace platform
