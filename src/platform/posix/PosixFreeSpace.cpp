#include <sys/statvfs.h>

#include <limits>

#include "platform/FreeSpace.h"
#include "platform/SystemText.h"

namespace platform {

int64_t FreeBytesOf(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(SystemName(folder).c_str(), &info) != 0) return -1;
  // The blocks left to users other than root, as a run is usually one.
  const auto blocks = static_cast<unsigned long long>(info.f_bavail);
  const auto size = static_cast<unsigned long long>(info.f_frsize);
  constexpr auto kMost = static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
  if (size != 0 && blocks > kMost / size) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(blocks * size);
}

}  // namespace platform
