// A named mutex per file: its name is made from the file's full path, in
// upper case as Windows compares names, so that the programs of this
// computer's session that name the file by the same full path, in any
// letter case, meet the same mutex. (A short 8.3 name or another drive
// mapping of the same file makes another mutex.)
#include <cstdio>

#include "platform/Files.h"
#include "platform/windows/WindowsApi.h"
#include "platform/writeback/ReplacementLock.h"

namespace platform {

namespace {

// Longer than any replace takes; a program that holds the lock longer hangs,
// and waiting for it would hang this one too.
constexpr DWORD kLongestWait = 10000;

std::string MutexName(const std::string& path) {
  std::string full = ExpandFileName(path);
  if (!full.empty()) ::CharUpperBuffA(full.data(), static_cast<DWORD>(full.size()));
  // FNV-1a: a name of fixed length, free of the backslashes a path holds.
  uint64_t hash = 14695981039346656037ull;
  for (const char c : full) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\vi36dova-replace-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

ReplacementLock::ReplacementLock(const std::string& path) {
  const HANDLE mutex = ::CreateMutexA(nullptr, FALSE, MutexName(path).c_str());
  if (mutex == nullptr) return;
  // An abandoned mutex (its holder was killed) is owned all the same.
  const DWORD waited = ::WaitForSingleObject(mutex, kLongestWait);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(mutex);
}

ReplacementLock::~ReplacementLock() {
  if (handle_ == 0) return;
  const auto mutex = reinterpret_cast<HANDLE>(handle_);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

}  // namespace platform
