// No operating-system comparison to match here: the portable collation is
// the key order.
#include "platform/Collation.h"
#include "platform/PortableCollation.h"

namespace platform {

unsigned char FoldCase(unsigned char c) noexcept {
  return PortableFoldCase(c);
}

int CompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept {
  return PortableCompareKeys(a, b, caseSensitive);
}

}  // namespace platform
