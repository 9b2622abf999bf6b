#include "qdb/BFStream.h"

#include <cstring>
#include <new>

#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/blocks/AllocateBuffer.h"

namespace qdb {

namespace {

// A buffer must take at least one whole record: a key of 255 characters, its
// zero byte and three integers.
constexpr int32_t kSmallestBuffer = kMaxKeyLength + kEntryOverhead + 1;

platform::OsFile OpenFile(platform::Env& env, const std::string& fileName,
                          platform::OpenMode mode) {
  platform::OsFile file;
  const int error = env.Open(file, fileName, mode);
  if (error != 0) RaiseOsFileError(error, fileName);
  return file;
}

}  // namespace

TBFStream::TBFStream(platform::Env& env, const std::string& fileName, int64_t bufferSize,
                     platform::OpenMode mode)
    : fileName_(fileName), file_(OpenFile(env, fileName, mode)) {
  Setup(bufferSize);
}

TBFStream::TBFStream(TNamedFile file, int64_t bufferSize)
    : fileName_(std::move(file.Name)), file_(std::move(file.File)) {
  Setup(bufferSize);
}

void TBFStream::Setup(int64_t bufferSize) {
  if (bufferSize == -1) {
    bufferSize = file_.Size();
    if (bufferSize < 0) RaiseOsFileError(static_cast<int>(bufferSize), fileName_);
    file_.Seek(0, platform::SeekOrigin::Begin);
  }
  const int32_t granted = AllocateBuffer(buffer_, bufferSize);
  if (granted < kSmallestBuffer) throw std::bad_alloc();
  // The last byte granted is kept out of use and holds a zero: of 1024 bytes, 1023 take data.
  limit_ = granted - 1;
  buffer_[limit_] = 0;
  // Start used up, so that the first read fetches from the file.
  position_ = limit_;
  valid_ = limit_;
}

TBFStream::~TBFStream() {
  if (!dirty_ || !file_.IsOpen()) return;
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report; writers that care call Close.
  }
}

// Keeps a record cut by the buffer's end: with `limit_` and `valid_` at 1023 and `position_` at
// 1020, three bytes are left, so the file steps back 3 and the next fill begins with them. A file
// that ends exactly with a full buffer gives a fill of 0 bytes, and the call after that returns
// false.
bool TBFStream::Refill() {
  if (valid_ < limit_) return false;  // the last fill reached the end of the file
  const int32_t unconsumed = valid_ - Consumed();
  if (Consumed() == 0 && unconsumed == limit_) return false;  // a record longer than the buffer
  if (dirty_) FlushBuffer();
  // Step back over what was read but not consumed, so the next read starts there.
  if (unconsumed > 0 && file_.Seek(-unconsumed, platform::SeekOrigin::Current) < 0) return false;
  position_ = 0;
  const int64_t got = file_.Read(buffer_.get(), static_cast<size_t>(limit_));
  if (got < 0) RaiseOsFileError(static_cast<int>(got), fileName_);
  valid_ = static_cast<int32_t>(got);
  return true;
}

bool TBFStream::ReadInteger(int32_t& value) {
  // A loop, because a fill near the end of the file may still bring fewer than four bytes; the
  // next Refill then ends it with nothing consumed.
  while (Consumed() + 4 > valid_) {
    if (!Refill()) return false;
  }
  value = GetInt32(buffer_.get() + position_);
  position_ += 4;
  return true;
}

bool TBFStream::ReadString(std::string& key) {
  for (;;) {
    // Taken anew each round, since Refill moves the key's first bytes to the front of the buffer.
    const uint8_t* start = buffer_.get() + position_;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, valid_ - position_));
    if (zero != nullptr) {
      const auto length = static_cast<size_t>(zero - start);
      key.assign(reinterpret_cast<const char*>(start), length);
      position_ += static_cast<int32_t>(length) + 1;
      return true;
    }
    if (!Refill()) return false;
  }
}

void TBFStream::WriteRecord(const void* bytes, int32_t count) {
  // The first write also comes through here: `position_` starts at `limit_`, so nothing fits, the
  // flush has nothing to write, and filling begins at 0. Setup's smallest buffer makes sure that
  // one record fits an empty buffer.
  if (Consumed() + count > limit_) {
    FlushBuffer();
    position_ = 0;
  }
  std::memcpy(buffer_.get() + position_, bytes, static_cast<size_t>(count));
  position_ += count;
  dirty_ = true;
}

void TBFStream::WriteInteger(int32_t value) {
  uint8_t bytes[4];
  PutInt32(bytes, value);
  WriteRecord(bytes, 4);
}

void TBFStream::WriteString(std::string_view key) {
  uint8_t bytes[kMaxKeyLength + 1];
  // Longer keys are cut to kMaxKeyLength, which keeps them within `bytes`.
  const size_t length = std::min<size_t>(key.size(), kMaxKeyLength);
  std::memcpy(bytes, key.data(), length);
  bytes[length] = 0;
  WriteRecord(bytes, static_cast<int32_t>(length) + 1);
}

void TBFStream::FlushBuffer() {
  if (dirty_) {
    // Cleared before the write, so that after a failure the destructor does not write the same
    // bytes again.
    dirty_ = false;
    const int64_t put = file_.Write(buffer_.get(), static_cast<size_t>(Consumed()));
    if (put < 0) RaiseOsFileError(static_cast<int>(put), fileName_);
  }
  position_ = limit_;
  valid_ = limit_;
}

int64_t TBFStream::Seek(int64_t offset, platform::SeekOrigin origin) {
  // Pending bytes belong at the old file position and must go out before it moves.
  FlushBuffer();
  const int64_t at = file_.Seek(offset, origin);
  if (at < 0) RaiseOsFileError(static_cast<int>(at), fileName_);
  return at;
}

void TBFStream::Close() {
  FlushBuffer();
  file_.Close();
}

}  // namespace qdb
