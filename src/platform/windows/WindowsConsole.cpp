/*
 * Tests standard error for a console and switches standard input and output to binary.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/Console.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

bool StandardErrorIsTerminal() noexcept {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or pipe, so success means a console.
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void UseBinaryStandardStreams() noexcept {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace platform
