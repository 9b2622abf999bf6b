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
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:  // writing to a pipe whose reader has gone
      return OsErrorKind::ClosedPipe;
    default:
      return OsErrorKind::Other;
  }
}

bool IsHeldByAnother(int negatedError) noexcept {
  const auto code = static_cast<DWORD>(-negatedError);
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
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
    case OsErrorKind::ClosedPipe:
      return -ERROR_BROKEN_PIPE;
    case OsErrorKind::Other:
      return -ERROR_GEN_FAILURE;
  }
  return -ERROR_GEN_FAILURE;
}

// Call it directly after the failing call, since other system calls may overwrite the thread's
// last error.
int LastOsError() noexcept {
  return -static_cast<int>(::GetLastError());
}

std::string OsErrorText(int negatedError) {
  if (negatedError == 0) return {};
  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`,
  // hence the cast of its address and the LocalFree below.
  const DWORD length = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(-negatedError), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  if (text != nullptr) ::LocalFree(text);
  // The system's texts end with a full stop and a line end.
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                             result.back() == ' ' || result.back() == '.')) {
    result.pop_back();
  }
  // Covers codes the system has no text for.
  if (result.empty()) result = "Error " + std::to_string(-negatedError);
  return result;
}

}  // namespace platform
