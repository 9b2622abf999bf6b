#include "platform/SystemText.h"

#include "platform/ControlCharacters.h"

// The ANSI functions of Windows already speak the program's code page.
namespace platform {

std::string SystemName(std::string_view text) {
  return std::string(text);
}

std::string NameFromSystem(std::string_view name) {
  return std::string(name);
}

std::string TerminalText(std::string_view text) {
  return EscapedControlCharacters(text, true);
}

}  // namespace platform
