// Windows error codes (GetLastError) by kind; OsFile returns them negated.
#include "platform/OsErrors.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

OsErrorKind ClassifyOsError(int negatedError) noexcept {
  switch (static_cast<DWORD>(-negatedError)) {
    case 0:
      return OsErrorKind::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:  // GetTempFileNameA's answer for a folder that is not there
      return OsErrorKind::NotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return OsErrorKind::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return OsErrorKind::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return OsErrorKind::DiskFull;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
      return OsErrorKind::NotReady;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return OsErrorKind::AlreadyExists;
    default:
      return OsErrorKind::Other;
  }
}

int OsErrorOf(OsErrorKind kind) noexcept {
  switch (kind) {
    case OsErrorKind::None:
      return 0;
    case OsErrorKind::NotFound:
      return -ERROR_FILE_NOT_FOUND;
    case OsErrorKind::TooManyOpenFiles:
      return -ERROR_TOO_MANY_OPEN_FILES;
    case OsErrorKind::AccessDenied:
      return -ERROR_ACCESS_DENIED;
    case OsErrorKind::DiskFull:
      return -ERROR_DISK_FULL;
    case OsErrorKind::NotReady:
      return -ERROR_NOT_READY;
    case OsErrorKind::AlreadyExists:
      return -ERROR_FILE_EXISTS;
    case OsErrorKind::Other:
      return -ERROR_GEN_FAILURE;
  }
  return -ERROR_GEN_FAILURE;
}

int LastOsError() noexcept {
  return -static_cast<int>(::GetLastError());
}

}  // namespace platform
