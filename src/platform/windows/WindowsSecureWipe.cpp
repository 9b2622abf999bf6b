#include "platform/SecureWipe.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

void SecureWipe(void* data, std::size_t size) noexcept {
  // SecureZeroMemory writes through volatile stores the compiler keeps.
  if (size != 0) ::SecureZeroMemory(data, size);
}

}  // namespace platform
