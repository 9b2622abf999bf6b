/*
 * Builds the exact transfers, the size query and stream-to-stream copying on the virtual Read,
 * Write and Seek, so a derived stream supplies only the primitives.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"

namespace platform {

int64_t Stream::Size() {
  const int64_t position = Seek(0, SeekOrigin::Current);
  const int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Begin);
  return size;
}

void Stream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void Stream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

int64_t Stream::CopyFrom(Stream& source, int64_t count) {
  // Size puts the position back where it found it, so the copy still begins at 0.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (auto* memory = dynamic_cast<MemoryStream*>(&source)) {
    // The bytes are at hand: one write, no staging buffer.
    const int64_t position = memory->Position();
    // Checked before writing, so a source that is too short raises with nothing written.
    if (count > memory->Size() - position) throw EReadError();
    WriteBuffer(memory->Data() + position, count);
    memory->SetPosition(position + count);
    return count;
  }
  constexpr int64_t kChunk = 64 * 1024;
  std::vector<char> buffer(static_cast<size_t>(std::min(count, kChunk)));
  int64_t left = count;
  // 150,000 bytes go as 65,536, 65,536 and 18,928; chunks written before a failure stay written.
  while (left > 0) {
    const int64_t n = std::min(left, kChunk);
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace platform
