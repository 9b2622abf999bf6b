#include "platform/AnsiCodePage.h"

#include "platform/SystemText.h"

namespace platform {

std::optional<std::string> AnsiFromCodePoints(std::u32string_view codePoints) {
  std::string text;
  if (!Windows1252FromCodePoints(codePoints, text)) return std::nullopt;
  return text;
}

bool IsAnsiText(std::string_view /*bytes*/) {
  // Every byte is a character of Windows-1252 as the program reads it.
  return true;
}

std::string AnsiCodePageName() {
  return "Windows-1252";
}

}  // namespace platform
