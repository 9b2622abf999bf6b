// The system's sort key of an 8-bit text (LCMapStringA with LCMAP_SORTKEY for
// the user's default locale): the bytes whose plain comparison is the order
// CompareKeys gives on Windows. Windows builds only; the key order table of
// the other builds is made from these keys (tools/key-order-table).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Empty when the system cannot make the key.
std::string SystemSortKey(std::string_view text, bool caseSensitive);

}  // namespace platform
