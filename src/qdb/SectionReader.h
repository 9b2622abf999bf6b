// One section of a database file (data or index) read at any offset, as
// its bytes were before scrambling: a protected section is unscrambled
// segment by segment, each as one buffer from the key anew, as it was
// written. Holds one segment at a time; reads nothing beyond the section's
// end. For readers that go where the file's own lengths cannot be trusted.
//
// Does not own the file handle, which must outlive it. Single-threaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OsFile.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

class TSectionReader {
 public:
  // The `size` bytes of a section at `start` of `file`; `key` for a
  // protected file, whose section was scrambled `scrambledSize` bytes long
  // (at least `size`: more when the file was cut short).
  TSectionReader(platform::OsFile& file, int64_t start, int64_t size, int64_t scrambledSize,
                 std::optional<TDigest> key, std::string_view fileName);
  TSectionReader(const TSectionReader&) = delete;
  TSectionReader& operator=(const TSectionReader&) = delete;

  int64_t Size() const { return size_; }
  // Copies up to `count` bytes at `offset` into `buffer`; returns how many
  // the section holds there. A failed read raises EQDBFileError.
  size_t Read(int64_t offset, uint8_t* buffer, size_t count);

 private:
  void Load(int64_t segment);

  platform::OsFile& file_;
  int64_t start_;
  int64_t size_;
  int64_t scrambledSize_;
  std::optional<TDigest> key_;
  std::string fileName_;
  std::vector<uint8_t> held_;
  int64_t heldAt_ = -1;
};

}  // namespace qdb
