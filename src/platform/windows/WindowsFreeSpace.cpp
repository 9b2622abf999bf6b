#include <limits>

#include "platform/FreeSpace.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

int64_t FreeBytesOf(const std::string& folder) {
  // The bytes this user may write: quotas are taken into account.
  ULARGE_INTEGER available{};
  if (!::GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return -1;
  constexpr auto kMost = static_cast<ULONGLONG>(std::numeric_limits<int64_t>::max());
  return static_cast<int64_t>(available.QuadPart > kMost ? kMost : available.QuadPart);
}

}  // namespace platform
