// The signals by which a user asks a command-line program to stop, turned
// into a request that the program polls, so that it can finish the work in
// hand soundly instead of dying in the middle of a write.
//
// For front ends only, called once from the main thread before the work
// starts. The flag may be read from any thread.
#pragma once

namespace platform {

// From now on, the first SIGINT or SIGTERM (Ctrl+C or Ctrl+Break, or a
// console close, on Windows) only records itself; a second SIGINT ends the
// process at once, as an impatient user expects. A write to a closed pipe
// fails as an ordinary write error instead of killing the process (SIGPIPE
// is ignored on POSIX).
void InstallStopSignals() noexcept;

// The number of the first stop signal received, or 0.
int StopSignalReceived() noexcept;

// The exit status that tells the shell the program ended because of the
// signal: 128 + its number (130 for SIGINT, 143 for SIGTERM).
int ExitStatusForSignal(int signal) noexcept;

}  // namespace platform
