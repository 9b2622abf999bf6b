#include "platform/FolderInUseLock.h"
#include "platform/windows/WindowsApi.h"

namespace platform {

namespace {

// Hidden, and present only while a run holds the folder.
constexpr const char* kLockName = "vi36dova-in-use.lock";

}  // namespace

FolderInUseLock::~FolderInUseLock() {
  Release();
}

FolderInUseLock::Result FolderInUseLock::TryTake(const std::string& folder) {
  Release();
  std::string path = folder;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kLockName;
  // No sharing at all: while one handle holds the file, every other open of
  // it fails with a sharing violation. A file left by a machine that went
  // down opens again (OPEN_ALWAYS) and goes when this handle closes.
  const HANDLE handle = ::CreateFileA(
      path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? Result::InUse : Result::Unavailable;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Result::Taken;
}

void FolderInUseLock::Release() noexcept {
  if (handle_ == -1) return;
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

}  // namespace platform
