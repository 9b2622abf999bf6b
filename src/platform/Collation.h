// Key collation: the order in which the database sorts its 8-bit keys.
//
// On Windows it is the system's comparison for the user's default locale
// (CompareStringA, with NORM_IGNORECASE when case is ignored), the order the
// mail client itself uses. Elsewhere it is the portable collation
// (PortableCollation.h), the same order for English (United States) computed
// from a table of the system's weights, so that files move between the
// builds with their order intact. In both, keys differing only in the case
// of letters are equal when case is ignored. `FoldCase` is the portable
// Windows-1252 case folding on every system.
// Pure functions, safe from any thread; no allocation.
#pragma once

#include <string_view>

namespace platform {

// The small letter of a Windows-1252 capital; any other byte unchanged.
unsigned char FoldCase(unsigned char c) noexcept;

// Below zero, zero or above zero as `a` sorts before, equal to or after `b`.
int CompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept;

}  // namespace platform
