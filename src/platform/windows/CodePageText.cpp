#include "platform/windows/CodePageText.h"

#include "platform/windows/WindowsApi.h"

namespace platform {

std::wstring WideFromAnsi(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), size);
  return wide;
}

std::string TextInCodePage(std::string_view text, unsigned codePage) {
  if (text.empty() || codePage == ::GetACP()) return std::string(text);
  const std::wstring wide = WideFromAnsi(text);
  const int length = static_cast<int>(wide.size());
  // UTF-8 holds every character and takes neither the flag nor a default.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* question = utf8 ? nullptr : "?";
  int size =
      ::WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, question, nullptr);
  if (size <= 0) return std::string(text);  // a code page the system cannot convert to
  std::string converted(static_cast<size_t>(size), '\0');
  size = ::WideCharToMultiByte(codePage, flags, wide.data(), length, converted.data(), size,
                               question, nullptr);
  converted.resize(static_cast<size_t>(size > 0 ? size : 0));
  return converted;
}

}  // namespace platform
