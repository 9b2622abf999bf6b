// A folder taken by one program at a time: a migration holds its
// destination folder for the whole run, so that a second run into the same
// folder is refused before it writes anything instead of interleaving its
// mailboxes and lists with the first one's.
//
// The lock belongs to the open handle and goes with it however the program
// ends (a kill included), so no stale lock can refuse a later run. On POSIX
// it is a `flock` on the folder itself: every name of the folder (links,
// ".." spellings) meets the same lock. On Windows it is a hidden file in the
// folder, opened without sharing and deleted when its handle closes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class FolderInUseLock {
 public:
  FolderInUseLock() = default;
  ~FolderInUseLock();
  FolderInUseLock(const FolderInUseLock&) = delete;
  FolderInUseLock& operator=(const FolderInUseLock&) = delete;

  enum class Result { Taken, InUse, Unavailable };
  // Takes the lock on the existing folder `folder` without waiting. InUse
  // when another holder (another program, or another object of this one)
  // has it; Unavailable when the system cannot lock there (a file system
  // without locks): the caller goes on without it.
  Result TryTake(const std::string& folder);
  void Release() noexcept;

 private:
  intptr_t handle_ = -1;
};

}  // namespace platform
