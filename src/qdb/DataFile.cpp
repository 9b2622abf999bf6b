#include "qdb/DataFile.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"
#include "qdb/FileErrors.h"

namespace qdb {

TDataFile::TDataFile(platform::Env& env, const std::string& fileName, int64_t base, bool writeBack)
    : fileName_(fileName), base_(base), writeBack_(writeBack) {
  const int error = env.Open(file_, fileName, platform::OpenMode::ReadWrite);
  if (error != 0) RaiseOsFileError(error, fileName);
  const int64_t size = file_.Size();
  if (size < 0) RaiseOsFileError(static_cast<int>(size), fileName);
  fileSize_ = std::max<int64_t>(size - base_, 0);
  pending_.reserve(kBufferSize);
}

TDataFile::TDataFile(platform::Env& env, const std::string& fileName,
                     const ReadOnlySection& section)
    : fileName_(fileName), base_(section.base), readOnly_(true) {
  const int error = env.Open(file_, section.openPath, platform::OpenMode::ReadOnly);
  if (error != 0) RaiseOsFileError(error, fileName);
  const int64_t size = file_.Size();
  if (size < 0) RaiseOsFileError(static_cast<int>(size), fileName);
  fileSize_ = std::clamp<int64_t>(size - base_, 0, std::max<int64_t>(section.length, 0));
}

void TDataFile::RaiseFileFailed(int64_t error) {
  // After a failure the handle's place is unknown; -1 matches no position asked for, so the next
  // SeekFile really seeks.
  filePosition_ = -1;
  RaiseOsFileError(static_cast<int>(error), fileName_);
}

void TDataFile::SeekFile(int64_t at) {
  if (filePosition_ == at) return;
  const int64_t moved = file_.Seek(base_ + at, platform::SeekOrigin::Begin);
  if (moved < 0) RaiseFileFailed(moved);
  filePosition_ = moved - base_;
}

// `pending_` is cleared only after the write succeeds, so a failed flush keeps the bytes, and a
// later one tries again at the same `fileSize_`.
void TDataFile::Flush() {
  if (pending_.empty()) return;
  SeekFile(fileSize_);
  const int64_t put = file_.Write(pending_.data(), pending_.size());
  if (put < 0) RaiseFileFailed(put);
  if (writeBack_) file_.StartWriteback(base_ + fileSize_, put);
  fileSize_ += put;
  filePosition_ = fileSize_;
  pending_.clear();
}

void TDataFile::Close() {
  Flush();
  file_.Close();
}

int64_t TDataFile::ReadFile(void* buffer, int64_t count) {
  if (position_ < 0) return 0;
  const int64_t got = file_.ReadAt(buffer, static_cast<size_t>(count), base_ + position_);
  // Where the handle stands after a read at an offset differs by system.
  filePosition_ = -1;
  if (got < 0) RaiseFileFailed(got);
  return got;
}

const TDataFile::Window* TDataFile::WindowFor(int64_t count) {
  ++reads_;
  for (auto& window : windows_) {
    if (window.valid > 0 && window.at <= position_ &&
        position_ + count <= window.at + window.valid) {
      window.used = reads_;
      return &window;
    }
  }
  if (!windowBytes_) windowBytes_ = std::make_unique<uint8_t[]>(kWindows * kWindowSize);
  const auto oldest =
      std::min_element(windows_.begin(), windows_.end(),
                       [](const Window& a, const Window& b) { return a.used < b.used; });
  Window& window = *oldest;
  window.valid = 0;
  uint8_t* bytes = windowBytes_.get() + (oldest - windows_.begin()) * kWindowSize;
  // An item announced by ExpectRead loads just its bytes: the next item in
  // key order may be stored anywhere, and a window's rest would be read again.
  int64_t want = kWindowSize;
  if (expectedEnd_ > position_) want = std::clamp(expectedEnd_ - position_, count, kWindowSize);
  // A window holds only bytes of the file, never buffered ones, so appends
  // leave every window valid.
  want = std::min(want, fileSize_ - position_);
  if (want <= 0) return nullptr;
  const int64_t got = ReadFile(bytes, want);
  if (got <= 0) return nullptr;
  window.at = position_;
  window.valid = got;
  window.used = reads_;
  return &window;
}

const TDataFile::Run* TDataFile::RunFor(int64_t at, int64_t length) const {
  // The last run that starts at or before `at`.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), at,
                                      [](int64_t value, const Run& run) { return value < run.at; });
  if (after == runs_.begin()) return nullptr;
  const Run& run = *(after - 1);
  return at + length <= run.at + run.length ? &run : nullptr;
}

void TDataFile::Prefetch(std::vector<Span> spans) {
  runs_.clear();
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.at < b.at; });
  int64_t total = 0;
  for (const Span& span : spans) {
    const int64_t end = std::min(span.at + span.length, fileSize_);
    if (span.at < 0 || span.length <= 0 || end <= span.at) continue;
    if (!runs_.empty() && span.at <= runs_.back().at + runs_.back().length) {
      const int64_t grown = std::max(runs_.back().at + runs_.back().length, end);
      total += grown - (runs_.back().at + runs_.back().length);
      runs_.back().length = grown - runs_.back().at;
    } else {
      runs_.push_back({span.at, end - span.at, static_cast<size_t>(total)});
      total += end - span.at;
    }
  }
  prefetched_.resize(static_cast<size_t>(total));
  for (Run& run : runs_) {
    const int64_t got = file_.ReadAt(prefetched_.data() + run.offset,
                                     static_cast<size_t>(run.length), base_ + run.at);
    filePosition_ = -1;
    if (got < 0) RaiseFileFailed(got);
    // A file cut short since it was opened: the missing bytes are read
    // again when asked for, and fail there.
    run.length = got;
  }
}

int64_t TDataFile::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  if (position_ + count > fileSize_) Flush();
  // Never past the section, even where the file goes on after it.
  count = std::min(count, fileSize_ - position_);
  if (count <= 0) return 0;
  if (const Run* run = runs_.empty() ? nullptr : RunFor(position_, count)) {
    std::memcpy(buffer, prefetched_.data() + run->offset + (position_ - run->at),
                static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  if (count <= kWindowSize / 2) {
    const Window* window = WindowFor(count);
    if (window == nullptr) return 0;
    const size_t index = static_cast<size_t>(window - windows_.data());
    const int64_t from = position_ - window->at;
    const int64_t n = std::min(count, window->valid - from);
    std::memcpy(buffer, windowBytes_.get() + index * kWindowSize + from, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  const int64_t got = ReadFile(buffer, count);
  position_ += got;
  return got;
}

int64_t TDataFile::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0 || readOnly_) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  // Appends gather in the buffer; anything else writes it out first.
  const bool appending = position_ == Size();
  // An append that does not fit behind the pending bytes flushes them and then starts the empty
  // buffer; one larger than kBufferSize goes straight to the file below.
  if (!appending || pending_.size() + static_cast<size_t>(count) > kBufferSize) Flush();
  if (appending && pending_.size() + static_cast<size_t>(count) <= kBufferSize) {
    pending_.insert(pending_.end(), bytes, bytes + count);
    position_ += count;
    return count;
  }
  // Written over bytes that windows may hold: they are read anew.
  DropWindows();
  SeekFile(position_);
  const int64_t put = file_.Write(bytes, static_cast<size_t>(count));
  if (put < 0) RaiseFileFailed(put);
  position_ += put;
  filePosition_ = position_;
  // Overwriting inside the file leaves its size alone; only writing past the end raises it.
  fileSize_ = std::max(fileSize_, position_);
  return put;
}

int64_t TDataFile::Seek(int64_t offset, platform::SeekOrigin origin) {
  int64_t target = offset;
  if (origin == platform::SeekOrigin::Current) target += position_;
  if (origin == platform::SeekOrigin::End) target += Size();
  // A target before the start is ignored, and the unchanged position is returned.
  if (target < 0) return position_;
  position_ = target;
  return position_;
}

void TDataFile::SetSize(int64_t size) {
  if (readOnly_) throw platform::EWriteError();
  // With 1000 bytes in the file and 200 pending, a size of 1050 just keeps 50 pending, while 900
  // or 1300 takes the other branch and changes the file itself.
  if (size >= fileSize_ && size <= Size()) {
    // Dropping buffered bytes needs no file operation.
    pending_.resize(static_cast<size_t>(size - fileSize_));
  } else {
    Flush();
    DropWindows();
    const int error = file_.Truncate(base_ + size);
    if (error != 0) RaiseOsFileError(error, fileName_);
    fileSize_ = size;
  }
  position_ = std::min(position_, Size());
}

}  // namespace qdb
