#include "Output.h"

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
  if (text.empty()) return;
  errno = 0;
  if (!platform::WriteTerminalText(stdout, text)) RaiseWriteFailed();
}

void FlushOut() {
  errno = 0;
  if (std::fflush(stdout) != 0) RaiseWriteFailed();
}

}  // namespace qdbtool
