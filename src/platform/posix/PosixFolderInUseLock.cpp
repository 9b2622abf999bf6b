#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FolderInUseLock.h"
#include "platform/SystemText.h"

namespace platform {

FolderInUseLock::~FolderInUseLock() {
  Release();
}

FolderInUseLock::Result FolderInUseLock::TryTake(const std::string& folder) {
  Release();
  int fd;
  do {
    fd = ::open(SystemName(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Result::Unavailable;
  int result;
  do {
    // flock belongs to the open file description: a second open of the same
    // folder, in this process or another, is refused as well.
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Result::InUse : Result::Unavailable;
  }
  handle_ = fd;
  return Result::Taken;
}

void FolderInUseLock::Release() noexcept {
  if (handle_ < 0) return;
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}

}  // namespace platform
