// explicit_bzero is the C library's store that survives dead-store elimination.
#include <string.h>

#include "platform/SecureWipe.h"

namespace platform {

void SecureWipe(void* data, std::size_t size) noexcept {
  if (size != 0) explicit_bzero(data, size);
}

}  // namespace platform
