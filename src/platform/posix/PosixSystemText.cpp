#include "platform/SystemText.h"

#include "platform/ControlCharacters.h"

namespace platform {

std::string SystemName(std::string_view text) {
  return Utf8FromWindows1252(text);
}

std::string NameFromSystem(std::string_view name) {
  return Windows1252FromUtf8(name);
}

std::string TerminalText(std::string_view text) {
  // After decoding: an escape of a system name may stand for a control character.
  return EscapedControlCharacters(Utf8FromWindows1252(text), true);
}

}  // namespace platform
