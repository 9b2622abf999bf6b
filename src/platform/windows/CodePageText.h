// Conversions between the program's 8-bit texts (the system's ANSI code
// page, Windows-1252 for English (United States)) and the code pages text
// leaves the program in: UTF-16 for windows and console windows, the
// console's code page for pipes and files. Windows builds only.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-16 form of a text of the program.
std::wstring WideFromAnsi(std::string_view text);

// A text of the program in code page `codePage`: unchanged for the ANSI code
// page itself; otherwise each character the code page lacks becomes "?",
// never a look-alike ("\x80" for the euro sign is "?" at 850, not "E").
std::string TextInCodePage(std::string_view text, unsigned codePage);

}  // namespace platform
