// The system's ANSI code page: the one the 8-bit texts of the program, and
// the password digests of the database files made on this system, are in.
// Windows-1252 on POSIX, where the program keeps its texts in it; the code
// page of the system's ANSI functions on Windows.
// Pure functions; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code page's bytes for `codePoints`; none when it lacks one of them.
std::optional<std::string> AnsiFromCodePoints(std::u32string_view codePoints);

// Whether `bytes` are well-formed text in the code page.
bool IsAnsiText(std::string_view bytes);

// The code page's name for messages ("Windows-1252", "code page 1250").
std::string AnsiCodePageName();

}  // namespace platform
