// The console the program runs in, for the command-line programs: whether
// the progress line can be drawn, and text written so that it reads right.
// Safe from any thread.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

// True when the standard error stream is an interactive terminal (a console
// window on Windows), false when it goes to a file or a pipe.
bool StandardErrorIsTerminal() noexcept;

// Makes standard input and output carry bytes unchanged, for programs that
// pass file contents through them. Windows would otherwise turn LF into CR LF
// on output and stop input at a Ctrl-Z byte; elsewhere this does nothing.
void UseBinaryStandardStreams() noexcept;

// Writes a text of the program to `stream` (a standard stream, or any file)
// so that it reads right where the stream goes; false when the write failed
// (a closed pipe, a full disk). On Windows a console window is given the
// text as UTF-16, so that every character shows whatever the console's code
// page; a pipe or a file gets it in the console's output code page
// (GetConsoleOutputCP), or the OEM code page when the program has no console,
// as the system's own console programs write, each character the code page
// lacks as "?". Elsewhere the text is written in UTF-8. On both, every
// control character but the line ends is shown in caret notation
// (TerminalText), so that none in a name acts on the terminal.
bool WriteTerminalText(std::FILE* stream, std::string_view text);

}  // namespace platform
