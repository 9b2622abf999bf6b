#include <cerrno>
#include <cstring>

#include "platform/OsErrors.h"

namespace platform {

OsErrorKind ClassifyOsError(int negatedError) noexcept {
  switch (-negatedError) {
    case 0:
      return OsErrorKind::None;
    case ENOENT:
    case ENOTDIR:
      return OsErrorKind::NotFound;
    case EMFILE:
    case ENFILE:
      return OsErrorKind::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EWOULDBLOCK:
      return OsErrorKind::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return OsErrorKind::DiskFull;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return OsErrorKind::NotReady;
    case EEXIST:
      return OsErrorKind::AlreadyExists;
    case EPIPE:
      return OsErrorKind::ClosedPipe;
    default:
      return OsErrorKind::Other;
  }
}

bool IsHeldByAnother(int negatedError) noexcept {
  return -negatedError == EWOULDBLOCK || -negatedError == ETXTBSY;
}

int OsErrorOf(OsErrorKind kind) noexcept {
  switch (kind) {
    case OsErrorKind::None:
      return 0;
    case OsErrorKind::NotFound:
      return -ENOENT;
    case OsErrorKind::TooManyOpenFiles:
      return -EMFILE;
    case OsErrorKind::AccessDenied:
      return -EACCES;
    case OsErrorKind::DiskFull:
      return -ENOSPC;
    case OsErrorKind::NotReady:
      return -ENXIO;
    case OsErrorKind::AlreadyExists:
      return -EEXIST;
    case OsErrorKind::ClosedPipe:
      return -EPIPE;
    case OsErrorKind::Other:
      return -EIO;
  }
  return -EIO;
}

// Must be called straight after the failing call, since a later library call may overwrite errno.
int LastOsError() noexcept {
  return -errno;
}

std::string OsErrorText(int negatedError) {
  if (negatedError == 0) return {};
  return std::strerror(-negatedError);
}

}  // namespace platform
