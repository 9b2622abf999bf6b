/*
 * Probes existence, then writing; a file that cannot be found, or a write probe failing otherwise,
 * is not read-only.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/FileAccess.h"
#include "platform/SystemText.h"

namespace platform {

bool IsFileReadOnly(const std::string& path) {
  const std::string name = SystemName(path);
  if (::access(name.c_str(), F_OK) != 0) return false;
  return ::access(name.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

}  // namespace platform
