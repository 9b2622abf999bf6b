/*
 * Wraps an `OsFile` and caches its offset, so that a seek to the current place costs no system
 * call. Reads, writes and seeks keep the cache in step; a failed read or write sets it to
 * `kUnknown`, and the next seek then asks the system. Such failures return 0 bytes instead of
 * raising, so callers must check the count.
 */
#include "platform/FileStream.h"

#include "platform/Exceptions.h"

namespace platform {

FileStream::FileStream(const std::string& path, OpenMode mode) : path_(path) {
  const int error = file_.Open(path, mode);
  if (error == 0) {
    position_ = 0;
    return;
  }
  if (mode == OpenMode::CreateNew || mode == OpenMode::CreateTruncate) {
    throw EFCreateError(path, error);
  }
  throw EFOpenError(path, error);
}

int64_t FileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t got = file_.Read(buffer, static_cast<size_t>(count));
  if (got < 0) {
    position_ = kUnknown;
    return 0;
  }
  if (position_ != kUnknown) position_ += got;
  return got;
}

int64_t FileStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t put = file_.Write(buffer, static_cast<size_t>(count));
  if (put < 0) {
    position_ = kUnknown;
    return 0;
  }
  // Advances by the bytes really written: at 100, a write of 50 that puts 30 leaves 130.
  if (position_ != kUnknown) position_ += put;
  return put;
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
  // Items are read and written one after the other, so most seeks land where
  // the file already stands: those need no call to the operating system.
  if (position_ != kUnknown) {
    if (origin == SeekOrigin::Current && offset == 0) return position_;
    if (origin == SeekOrigin::Begin && offset == position_) return position_;
  }
  const int64_t at = file_.Seek(offset, origin);
  if (at >= 0) return position_ = at;
  // After a failed seek the caller gets the place where the file really stands, or 0 if that
  // cannot be read either.
  const int64_t current = file_.Seek(0, SeekOrigin::Current);
  position_ = current < 0 ? kUnknown : current;
  return current < 0 ? 0 : current;
}

void FileStream::SetSize(int64_t size) {
  if (file_.Truncate(size) != 0) throw EWriteError();
}

int64_t FileStream::Size() {
  const int64_t size = file_.Size();
  return size < 0 ? 0 : size;
}

}  // namespace platform
