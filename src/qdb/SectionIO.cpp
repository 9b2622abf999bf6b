#include "qdb/SectionIO.h"

#include <algorithm>
#include <memory>

#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/AllocateBuffer.h"
#include "qdb/blocks/Scrambler.h"

namespace qdb {

void RaiseNotValid(std::string_view fileName) {
  RaiseFileError(kFileErrorText, kMsgNotValid, fileName);
}

bool ReadExactly(platform::OsFile& file, void* buffer, int64_t count, std::string_view fileName) {
  const int64_t got = file.Read(buffer, static_cast<size_t>(count));
  if (got < 0) RaiseOsFileError(static_cast<int>(got), fileName);
  return got == count;
}

void WriteAll(platform::OsFile& file, const void* buffer, int64_t count,
              std::string_view fileName) {
  const int64_t put = file.Write(buffer, static_cast<size_t>(count));
  if (put < 0) RaiseOsFileError(static_cast<int>(put), fileName);
  if (put != count) RaiseFileError(kFileErrorDiskFull, {}, fileName);
}

void TransferSection(platform::OsFile& source, platform::OsFile& target, int64_t length,
                     const TDigest* key, std::string_view fileName, int32_t readPiece) {
  if (length <= 0) return;
  if (key == nullptr) {
    const int64_t copied = target.CopyFrom(source, length);
    if (copied < 0) RaiseOsFileError(static_cast<int>(copied), fileName);
    if (copied != length) RaiseNotValid(fileName);
    return;
  }
  // Scrambling is keyed by the position inside the buffer it is given, so a
  // segment must be scrambled whole even when it is read in pieces.
  const int64_t segmentBytes = std::min<int64_t>(length, kSegmentSize);
  std::unique_ptr<uint8_t[]> buffer;
  if (AllocateBuffer(buffer, segmentBytes) < segmentBytes) {
    buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(segmentBytes));
  }
  const int64_t piece = std::max<int32_t>(1, readPiece);
  for (int64_t done = 0; done < length;) {
    const int64_t segment = std::min<int64_t>(length - done, kSegmentSize);
    for (int64_t filled = 0; filled < segment;) {
      const int64_t want = std::min(segment - filled, piece);
      if (!ReadExactly(source, buffer.get() + filled, want, fileName)) RaiseNotValid(fileName);
      filled += want;
    }
    ScrambleBuffer(buffer.get(), segment, *key);
    WriteAll(target, buffer.get(), segment, fileName);
    done += segment;
  }
}

}  // namespace qdb
