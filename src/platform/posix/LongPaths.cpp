#include "platform/posix/LongPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

SystemPath::SystemPath(std::string name) : folder_(AT_FDCWD), name_(std::move(name)) {
  if (name_.size() < PATH_MAX) return;
  const size_t leaf = name_.find_last_of('/');
  if (leaf == std::string::npos) return;  // one name: the system says how long it may be
  // Each step opens one more folder relative to the last, so no call sees more
  // than one name of the path.
  int at = ::open(name_[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t from = 0;
  while (at >= 0 && from < leaf) {
    size_t end = name_.find('/', from);
    if (end == std::string::npos || end > leaf) end = leaf;
    if (end > from) {
      const std::string part = name_.substr(from, end - from);
      const int next = ::openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const int error = errno;
      ::close(at);
      at = next;
      errno = error;
    }
    from = end + 1;
  }
  if (at < 0) {
    error_ = errno;
    folder_ = -1;
    return;
  }
  owned_ = folder_ = at;
  name_.erase(0, leaf + 1);
  if (name_.empty()) name_ = ".";
}

SystemPath::~SystemPath() {
  if (owned_ >= 0) ::close(owned_);
}

}  // namespace platform
