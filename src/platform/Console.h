// Questions about the console the program runs in, for the command-line
// front end, which draws its progress line only on a terminal.
// Pure queries, safe from any thread.
#pragma once

namespace platform {

// True when the standard error stream is an interactive terminal (a console
// window on Windows), false when it goes to a file or a pipe.
bool StandardErrorIsTerminal() noexcept;

// Makes standard input and output carry bytes unchanged, for programs that
// pass file contents through them. Windows would otherwise turn LF into CR LF
// on output and stop input at a Ctrl-Z byte; elsewhere this does nothing.
void UseBinaryStandardStreams() noexcept;

}  // namespace platform
