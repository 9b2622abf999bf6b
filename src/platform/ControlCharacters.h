// Control characters (the bytes below 32, and 127) in texts that come from
// an installation: a name holding one must not reach a line-based file, and
// no such text may reach a terminal raw, where ESC and BEL act.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool IsControlCharacter(char c);
bool HoldsControlCharacter(std::string_view text);

// Every control character shown in caret notation, as `cat -v` shows it:
// LF as "^J", ESC as "^[", DEL as "^?". With `keepLineEnds`, LF and a CR
// right before an LF stay as they are (for a text made of several lines).
std::string EscapedControlCharacters(std::string_view text, bool keepLineEnds = false);

}  // namespace platform
