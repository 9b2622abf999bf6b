#include <atomic>
#include <csignal>

#include "platform/StopSignals.h"

namespace platform {

namespace {

std::atomic<int> received{0};

void OnStopSignal(int signal) {
  int none = 0;
  received.compare_exchange_strong(none, signal);
  // The C runtime resets a handler to the default before calling it: only
  // SIGINT keeps that, so that a second Ctrl+C ends the program at once.
  if (signal != SIGINT) std::signal(signal, OnStopSignal);
}

}  // namespace

void InstallStopSignals() noexcept {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGBREAK
  std::signal(SIGBREAK, OnStopSignal);
#endif
}

int StopSignalReceived() noexcept {
  return received.load();
}

int ExitStatusForSignal(int signal) noexcept {
  // Shells on Windows know no signals; the POSIX numbering keeps scripts portable.
  return 128 + (signal == SIGINT ? 2 : 15);
}

}  // namespace platform
