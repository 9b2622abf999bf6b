#include "qdb/Password.h"

#include <cstring>
#include <string_view>

namespace qdb {

void WipePassword(TPassword& password) noexcept {
  // A volatile pointer keeps the compiler from dropping stores to memory that
  // is about to be released.
  volatile char* bytes = password.data();
  for (size_t i = 0; i < password.capacity(); ++i) bytes[i] = 0;
  password.clear();
}

TDigest PasswordKey(const TPassword& password) {
  return TextDigest(std::string_view(password).substr(0, kMaxPasswordLength));
}

TDigest StoredDigest(const TDigest& key) {
  const auto* zero = static_cast<const uint8_t*>(std::memchr(key.data(), 0, kDigestSize));
  const size_t length = zero == nullptr ? kDigestSize : static_cast<size_t>(zero - key.data());
  return TextDigest(key.view().substr(0, length));
}

}  // namespace qdb
