#include <sys/stat.h>

#include "platform/FolderIdentity.h"
#include "platform/SystemText.h"
#include "platform/posix/LongPaths.h"

namespace platform {

std::optional<FolderIdentity> IdentifyFolder(const std::string& path) {
  struct stat info {};
  const SystemPath name(SystemName(path));
  if (::fstatat(name.Folder(), name.Name(), &info, 0) != 0 || !S_ISDIR(info.st_mode)) return {};
  return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace platform
