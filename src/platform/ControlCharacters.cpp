#include "platform/ControlCharacters.h"

namespace platform {

bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool HoldsControlCharacter(std::string_view text) {
  for (const char c : text) {
    if (IsControlCharacter(c)) return true;
  }
  return false;
}

std::string EscapedControlCharacters(std::string_view text, bool keepLineEnds) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if (!IsControlCharacter(c) || (keepLineEnds && lineEnd)) {
      escaped += c;
      continue;
    }
    escaped += '^';
    escaped += static_cast<char>(c ^ 0x40);  // 1 -> 'A', 27 -> '[', 127 -> '?'
  }
  return escaped;
}

}  // namespace platform
