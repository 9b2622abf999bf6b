// Keys are ordered by the system's own comparison for the user's default
// locale, so that files written here have the key order the mail client
// that reads them expects.
#include "platform/Collation.h"
#include "platform/PortableCollation.h"
#include "platform/windows/SystemSortKey.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

unsigned char FoldCase(unsigned char c) noexcept {
  return PortableFoldCase(c);
}

int CompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept {
  // An empty view may carry no pointer at all, which the call refuses.
  const char* textA = a.empty() ? "" : a.data();
  const char* textB = b.empty() ? "" : b.data();
  const int result =
      ::CompareStringA(LOCALE_USER_DEFAULT, caseSensitive ? 0 : NORM_IGNORECASE, textA,
                       static_cast<int>(a.size()), textB, static_cast<int>(b.size()));
  // 0 reports a failed call, which keys (short texts without zero bytes) never cause.
  if (result == 0) return PortableCompareKeys(a, b, caseSensitive);
  return result - CSTR_EQUAL;
}

std::string SystemSortKey(std::string_view text, bool caseSensitive) {
  const DWORD flags = LCMAP_SORTKEY | (caseSensitive ? 0 : NORM_IGNORECASE);
  const char* source = text.empty() ? "" : text.data();
  const int length = static_cast<int>(text.size());
  const int size = ::LCMapStringA(LOCALE_USER_DEFAULT, flags, source, length, nullptr, 0);
  if (size <= 0) return {};
  std::string key(static_cast<size_t>(size), '\0');
  if (::LCMapStringA(LOCALE_USER_DEFAULT, flags, source, length, key.data(), size) != size)
    return {};
  return key;
}

}  // namespace platform
