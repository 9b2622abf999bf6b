#include <unistd.h>

#include "platform/Console.h"
#include "platform/SystemText.h"

namespace platform {

bool StandardErrorIsTerminal() noexcept {
  return ::isatty(STDERR_FILENO) != 0;
}

void UseBinaryStandardStreams() noexcept {}

bool WriteTerminalText(std::FILE* stream, std::string_view text) {
  const std::string utf8 = TerminalText(text);
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

}  // namespace platform
