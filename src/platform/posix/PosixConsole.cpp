/*
 * Detects a terminal with isatty; POSIX needs no binary mode switch.
 */
#include <unistd.h>

#include "platform/Console.h"

namespace platform {

bool StandardErrorIsTerminal() noexcept {
  return ::isatty(STDERR_FILENO) != 0;
}

void UseBinaryStandardStreams() noexcept {}

}  // namespace platform
