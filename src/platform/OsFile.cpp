// The lifetime of an OsFile handle, alike on every platform; opening,
// reading and writing live in the platform's own file.
#include "platform/OsFile.h"

#include <utility>

namespace platform {

OsFile::~OsFile() {
  Close();
}

OsFile::OsFile(OsFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      faults_(std::exchange(other.faults_, nullptr)),
      readTally_(std::exchange(other.readTally_, nullptr)) {}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    faults_ = std::exchange(other.faults_, nullptr);
    readTally_ = std::exchange(other.readTally_, nullptr);
  }
  return *this;
}

}  // namespace platform
