// The portable key collation: Windows-1252 case folding and a comparison of
// the folded bytes, a small letter before its capital when case counts.
//
// It is the collation of the builds whose operating system offers no
// comparison the database must match, and the reference the Windows
// collation is checked against. Pure functions, safe from any thread.
#pragma once

#include <string_view>

namespace platform {

// The small letter of a Windows-1252 capital; any other byte unchanged.
unsigned char PortableFoldCase(unsigned char c) noexcept;

// Below zero, zero or above zero as `a` sorts before, equal to or after `b`.
int PortableCompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept;

}  // namespace platform
