// Where a file held open cannot be renamed over (Windows), a writer that
// holds a database file must let go of it just before it puts its new file
// in place. Another program could open and lock the old file in that moment,
// or find no file under the name while a file held by a reader is set aside,
// and then write back a file without the first writer's items.
//
// A `ReplacementLock` on a file's path closes that gap among the programs of
// this computer: writers hold it from letting go of the file until the new
// one stands, and openers while they open and lock the file. It is held for
// moments only. Where open files can be replaced (POSIX) the file's own lock
// is held through the rename, and this lock does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class ReplacementLock {
 public:
  // Waits until no other program holds the lock on `path` (any spelling that
  // expands to the same full name, in any case). After a long wait, or where
  // the system cannot make the lock, goes on without it.
  explicit ReplacementLock(const std::string& path);
  ~ReplacementLock();
  ReplacementLock(const ReplacementLock&) = delete;
  ReplacementLock& operator=(const ReplacementLock&) = delete;

 private:
  [[maybe_unused]] intptr_t handle_ = 0;  // the held mutex, where there is one
};

}  // namespace platform
