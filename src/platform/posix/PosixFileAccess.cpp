#include <unistd.h>

#include <cerrno>

#include "platform/FileAccess.h"

namespace platform {

bool IsFileReadOnly(const std::string& path) {
  if (::access(path.c_str(), F_OK) != 0) return false;
  return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

}  // namespace platform
