// Key collation: the order in which the database sorts its 8-bit keys.
//
// On Windows it is the system's comparison for the user's default locale
// (CompareStringA, with NORM_IGNORECASE when case is ignored), the order the
// mail client itself uses. Elsewhere it is the portable collation
// (PortableCollation.h): letters are folded with the Windows-1252 case pairs,
// the folded bytes are compared as unsigned bytes, and in case-sensitive mode
// a tie is broken by case, a small letter before its capital. Both give the
// two properties the database relies on: keys differing only in case are
// equal when case is ignored, and a difference of case weighs less than any
// other difference. `FoldCase` is the portable folding on every system.
// Pure functions, safe from any thread; no allocation.
#pragma once

#include <string_view>

namespace platform {

// The small letter of a Windows-1252 capital; any other byte unchanged.
unsigned char FoldCase(unsigned char c) noexcept;

// Below zero, zero or above zero as `a` sorts before, equal to or after `b`.
int CompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept;

}  // namespace platform
