#include "qdb/SectionReader.h"

#include <algorithm>
#include <cstring>

#include "qdb/QDBFormat.h"
#include "qdb/SectionIO.h"
#include "qdb/blocks/Scrambler.h"

namespace qdb {

TSectionReader::TSectionReader(platform::OsFile& file, int64_t start, int64_t size,
                               int64_t scrambledSize, std::optional<TDigest> key,
                               std::string_view fileName)
    : file_(file),
      start_(start),
      size_(std::max<int64_t>(size, 0)),
      scrambledSize_(std::max(scrambledSize, size_)),
      key_(key),
      fileName_(fileName) {}

size_t TSectionReader::Read(int64_t offset, uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count && offset >= 0 && offset < size_) {
    const int64_t segment = offset / kSegmentSize * kSegmentSize;
    Load(segment);
    const int64_t within = offset - segment;
    const auto n = static_cast<size_t>(std::min<int64_t>(
        static_cast<int64_t>(count - done), static_cast<int64_t>(held_.size()) - within));
    if (n == 0) break;
    std::memcpy(buffer + done, held_.data() + within, n);
    done += n;
    offset += static_cast<int64_t>(n);
  }
  return done;
}

void TSectionReader::Load(int64_t segment) {
  if (segment == heldAt_) return;
  heldAt_ = -1;
  const int64_t n = std::min<int64_t>(kSegmentSize, size_ - segment);
  // A segment cut short is unscrambled at the length it was scrambled with,
  // or its last bytes would take another keystream.
  const int64_t scrambled = std::min<int64_t>(kSegmentSize, scrambledSize_ - segment);
  held_.assign(static_cast<size_t>(scrambled), 0);
  if (file_.Seek(start_ + segment, platform::SeekOrigin::Begin) != start_ + segment ||
      !ReadExactly(file_, held_.data(), n, fileName_)) {
    RaiseNotValid(fileName_);
  }
  if (key_) UnscrambleBuffer(held_.data(), static_cast<std::ptrdiff_t>(held_.size()), *key_);
  held_.resize(static_cast<size_t>(n));
  heldAt_ = segment;
}

}  // namespace qdb
