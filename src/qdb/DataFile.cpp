#include "qdb/DataFile.h"

#include <algorithm>
#include <cstring>

#include "qdb/FileErrors.h"

namespace qdb {

TDataFile::TDataFile(const std::string& fileName) : fileName_(fileName) {
  const int error = file_.Open(fileName, platform::OpenMode::ReadWrite);
  if (error != 0) RaiseOsFileError(error, fileName);
  fileSize_ = file_.Size();
  if (fileSize_ < 0) RaiseOsFileError(static_cast<int>(fileSize_), fileName);
  pending_.reserve(kBufferSize);
}

void TDataFile::Flush() {
  if (pending_.empty()) return;
  const int64_t at = file_.Seek(fileSize_, platform::SeekOrigin::Begin);
  if (at < 0) RaiseOsFileError(static_cast<int>(at), fileName_);
  const int64_t put = file_.Write(pending_.data(), pending_.size());
  if (put < 0) RaiseOsFileError(static_cast<int>(put), fileName_);
  fileSize_ += put;
  pending_.clear();
}

void TDataFile::Close() {
  Flush();
  file_.Close();
}

int64_t TDataFile::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  Flush();
  if (file_.Seek(position_, platform::SeekOrigin::Begin) != position_) return 0;
  const int64_t got = file_.Read(buffer, static_cast<size_t>(count));
  if (got < 0) RaiseOsFileError(static_cast<int>(got), fileName_);
  position_ += got;
  return got;
}

int64_t TDataFile::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (position_ == Size() && pending_.size() + static_cast<size_t>(count) <= kBufferSize) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    position_ += count;
    return count;
  }
  Flush();
  if (position_ == Size() && static_cast<size_t>(count) < kBufferSize) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    position_ += count;
    return count;
  }
  if (file_.Seek(position_, platform::SeekOrigin::Begin) != position_) return 0;
  const int64_t put = file_.Write(bytes, static_cast<size_t>(count));
  if (put < 0) RaiseOsFileError(static_cast<int>(put), fileName_);
  position_ += put;
  fileSize_ = std::max(fileSize_, position_);
  return put;
}

int64_t TDataFile::Seek(int64_t offset, platform::SeekOrigin origin) {
  int64_t target = offset;
  if (origin == platform::SeekOrigin::Current) target += position_;
  if (origin == platform::SeekOrigin::End) target += Size();
  if (target < 0) return position_;
  position_ = target;
  return position_;
}

void TDataFile::SetSize(int64_t size) {
  if (size >= fileSize_ && size <= Size()) {
    // Dropping buffered bytes needs no file operation.
    pending_.resize(static_cast<size_t>(size - fileSize_));
  } else {
    Flush();
    const int error = file_.Truncate(size);
    if (error != 0) RaiseOsFileError(error, fileName_);
    fileSize_ = size;
  }
  position_ = std::min(position_, Size());
}

}  // namespace qdb
