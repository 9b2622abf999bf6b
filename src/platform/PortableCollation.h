// The portable key collation: the Windows key order for English (United
// States), computed from the table of weights in KeyOrderTable.h rather than
// asked of the system, and the Windows-1252 case folding.
//
// It is the collation of the builds whose operating system offers no such
// comparison, so that they read and write the key order of the files the
// Windows programs make; on Windows it is checked against the system's
// comparison. Pure functions, safe from any thread; no allocation.
#pragma once

#include <string_view>

namespace platform {

// The small letter of a Windows-1252 capital; any other byte unchanged.
unsigned char PortableFoldCase(unsigned char c) noexcept;

// Below zero, zero or above zero as `a` sorts before, equal to or after `b`.
int PortableCompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept;

}  // namespace platform
