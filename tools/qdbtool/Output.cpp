#include "Output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/Console.h"
#include "platform/Exceptions.h"
#include "platform/OsErrors.h"

namespace qdbtool {
namespace {

[[noreturn]] void RaiseWriteFailed() {
  const int error = platform::LastOsError();
  // The C library reports a closed pipe as errno EPIPE on every system; the
  // system's own error number says so on POSIX only.
  if (errno == EPIPE || platform::ClassifyOsError(error) == platform::OsErrorKind::ClosedPipe) {
    throw EOutputClosed();
  }
  throw platform::Exception(platform::WithOsReason("Cannot write to standard output", error));
}

}  // namespace

void WriteOut(std::string_view bytes) {
  if (bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) RaiseWriteFailed();
}

void WriteOutText(std::string_view text) {
  // The tabs between fields are the program's own (keys come escaped, see
  // Command::KeyText); the rest is written as terminal text.
  errno = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t tab = std::min(text.find('\t', start), text.size());
    const std::string_view field = text.substr(start, tab - start);
    if (!field.empty() && !platform::WriteTerminalText(stdout, field)) RaiseWriteFailed();
    if (tab == text.size()) break;
    if (std::fputc('\t', stdout) == EOF) RaiseWriteFailed();
    start = tab + 1;
  }
}

void FlushOut() {
  errno = 0;
  if (std::fflush(stdout) != 0) RaiseWriteFailed();
}

}  // namespace qdbtool
