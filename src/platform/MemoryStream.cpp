#include "platform/MemoryStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Exceptions.h"

namespace platform {

MemoryStream::~MemoryStream() {
  std::free(data_);
}

void MemoryStream::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = position_ = 0;
}

void MemoryStream::Reserve(int64_t capacity) {
  if (capacity <= capacity_) return;
  if (capacity < 0 || static_cast<uint64_t>(capacity) > SIZE_MAX / 2) throw std::bad_alloc();
  // The old block stays valid when realloc fails, so `data_` is replaced only after the check.
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  capacity_ = capacity;
}

int64_t MemoryStream::RoomFor(int64_t size) {
  return (size + 8191) & ~int64_t{8191};
}

void MemoryStream::Grow(int64_t needed) {
  if (needed <= capacity_) return;
  // Grow by a quarter at least, rounded to 8 KiB, as repeated small writes are the rule.
  int64_t target = capacity_ + capacity_ / 4;
  if (target < needed) target = needed;
  Reserve(RoomFor(target));
}

int64_t MemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ >= size_) return 0;
  const int64_t n = count < size_ - position_ ? count : size_ - position_;
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t MemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  const int64_t end = position_ + count;
  if (end > size_) {
    Grow(end);
    // With size 4 and position 10, bytes 4 to 9 become zero here.
    if (position_ > size_) std::memset(data_ + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  std::memcpy(data_ + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

// Size and position stay as they are until EndWrite, so nothing else may move the position in
// between.
uint8_t* MemoryStream::BeginWrite(int64_t count) {
  if (count < 0) count = 0;
  Grow(position_ + count);
  return data_ + position_;
}

void MemoryStream::EndWrite(int64_t count) {
  if (count <= 0) return;
  const int64_t end = position_ + count;
  // More than BeginWrite made room for was never written in place.
  if (end > capacity_) throw EWriteError();
  if (end > size_) {
    // Clears only the gap before the position, so the bytes already placed in the room survive.
    if (position_ > size_) std::memset(data_ + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  position_ = end;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Begin:
      position_ = offset;
      break;
    case SeekOrigin::Current:
      position_ += offset;
      break;
    case SeekOrigin::End:
      position_ = size_ + offset;
      break;
  }
  // A position before the start becomes 0; one past the end is kept and allocates nothing.
  if (position_ < 0) position_ = 0;
  return position_;
}

void MemoryStream::SetSize(int64_t size) {
  if (size < 0) size = 0;
  if (size > size_) {
    Grow(size);
    // Needed after shrinking too, as the block still holds its old bytes then.
    std::memset(data_ + size_, 0, static_cast<size_t>(size - size_));
  }
  size_ = size;
  if (position_ > size_) position_ = size_;
}

void MemoryStream::LoadFromFile(const std::string& path) {
  OsFile file;
  const int error = file.Open(path, OpenMode::ReadOnly);
  if (error != 0) throw EFOpenError(path, error);
  const int64_t size = file.Size();
  if (size < 0) throw EFOpenError(path, static_cast<int>(size));
  // Dropped only once the file is open and its size known, so an earlier failure keeps the old
  // contents; a failed read leaves the stream empty.
  Clear();
  Reserve(size);
  const int64_t got = file.Read(data_, static_cast<size_t>(size));
  if (got < 0) throw EFOpenError(path, static_cast<int>(got));
  size_ = got;
}

}  // namespace platform
