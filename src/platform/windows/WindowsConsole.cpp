#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Console.h"

#include "platform/SystemText.h"
#include "platform/windows/CodePageText.h"
#include "platform/windows/WindowsApi.h"

namespace platform {
namespace {

// The console window `stream` writes to, or nothing for a pipe or a file.
HANDLE ConsoleOf(std::FILE* stream) noexcept {
  const int descriptor = ::_fileno(stream);
  if (descriptor < 0) return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || ::GetConsoleMode(handle, &mode) == 0) return nullptr;
  return handle;
}

bool WriteToConsole(HANDLE console, std::string_view text) {
  const std::wstring wide = WideFromAnsi(text);
  // Older consoles refuse long writes; a line at a time is far below their limit.
  constexpr size_t kPiece = 8192;
  for (size_t at = 0; at < wide.size(); at += kPiece) {
    const auto length = static_cast<DWORD>(std::min(kPiece, wide.size() - at));
    DWORD written = 0;
    if (::WriteConsoleW(console, wide.data() + at, length, &written, nullptr) == 0) return false;
  }
  return true;
}

}  // namespace

bool StandardErrorIsTerminal() noexcept {
  DWORD mode = 0;
  // GetConsoleMode fails for a file or pipe, so success means a console.
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void UseBinaryStandardStreams() noexcept {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool WriteTerminalText(std::FILE* stream, std::string_view raw) {
  // No control character of a name reaches the console to act there.
  const std::string text = TerminalText(raw);
  if (const HANDLE console = ConsoleOf(stream)) {
    // What the stream still buffers goes first.
    return std::fflush(stream) == 0 && WriteToConsole(console, text);
  }
  const UINT consoleCodePage = ::GetConsoleOutputCP();
  const std::string bytes =
      TextInCodePage(text, consoleCodePage != 0 ? consoleCodePage : ::GetOEMCP());
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

}  // namespace platform
