/*
 * Converts between the program's Windows-1252 text and the UTF-8 used for system names and
 * terminal output.
 */
#include "platform/SystemText.h"

namespace platform {

std::string SystemName(std::string_view text) {
  return Utf8FromWindows1252(text);
}

std::string NameFromSystem(std::string_view name) {
  return Windows1252FromUtf8(name);
}

std::string TerminalText(std::string_view text) {
  return Utf8FromWindows1252(text);
}

}  // namespace platform
