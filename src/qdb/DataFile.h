// The open data working file of a TQDB: a file stream over the data section
// of a database. Appends collect in one buffer of 512 KiB and reach the file
// in large writes, since a database grows by many small items; small reads
// are served from a few read windows of 64 KiB each. Items fetched one after
// the other in key order are read ahead in batches (Prefetch): the batch's
// items are read in the order the section stores them, those that follow one
// another in one call, so that a section stored in any order is read once,
// in few calls where its order is near that of its keys. Any read, seek elsewhere or resize passes
// the buffered bytes on first, so readers always see every item.
//
// The section may begin after `base` bytes of the file (a new database file
// written in place keeps its header there); positions and sizes count from
// the section's start. Owns its file handle and buffers. A failed write keeps
// the buffered bytes (nothing is dropped silently) and raises EQDBFileError.
// Not thread-safe.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Env.h"
#include "platform/OsFile.h"
#include "platform/Stream.h"

namespace qdb {

class TDataFile final : public platform::Stream {
 public:
  // Opens an existing working file for reading and writing; file errors go
  // through RaiseOsFileError. The file must hold at least `base` bytes. With
  // `writeBack` set, the file is bound for the disk (it becomes the database
  // file) and every buffer written starts on its way there at once, so that
  // the flush at the end has little left to wait for.
  // The file is opened through `env`.
  TDataFile(platform::Env& env, const std::string& fileName, int64_t base = 0,
            bool writeBack = false);
  // Reads the `length` bytes from `base` on of a file that is only read,
  // where they stand (a read-only database file's data section). The file is
  // opened for reading only, under `openPath` (which may be another path to
  // the same file); errors name `fileName`. Writes put nothing and a resize
  // raises.
  struct ReadOnlySection {
    std::string openPath;
    int64_t base = 0;
    int64_t length = 0;
  };
  TDataFile(platform::Env& env, const std::string& fileName, const ReadOnlySection& section);
  // Drops what was not written: writers call Close to keep it.
  ~TDataFile() override = default;
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return fileSize_ + static_cast<int64_t>(pending_.size()); }

  // Says that the reads from the position on will take `length` bytes (an
  // item about to be fetched): a read that neither a batch nor a window
  // serves then loads only those bytes, not a whole window.
  void ExpectRead(int64_t length) { expectedEnd_ = position_ + std::max<int64_t>(length, 0); }

  // A stretch of the section, by position and length.
  struct Span {
    int64_t at = 0;
    int64_t length = 0;
  };
  // Reads the bytes of `spans` now, in the order they are stored, spans that
  // meet or overlap in one call, and serves reads that lie inside one of them
  // from memory until the next Prefetch or a write over them. What lies past
  // the file's bytes is left out (a later read of it fails as it would have).
  void Prefetch(std::vector<Span> spans);
  // Whether the `length` bytes at `at` were read ahead.
  bool Prefetched(int64_t at, int64_t length) const { return RunFor(at, length) != nullptr; }

  // Passes the buffered bytes on and forgets where the handle stands, which
  // a read at an offset moves on some systems: before ReadFromFileAt.
  void PrepareReadsAt() {
    Flush();
    filePosition_ = -1;
  }
  // Reads `count` bytes at `at` of the section straight from the file,
  // past the buffers and windows; returns how many it got. Safe to call
  // from several threads at once after PrepareReadsAt, while nothing else
  // uses the component.
  int64_t ReadFromFileAt(void* buffer, int64_t count, int64_t at) {
    return file_.ReadAt(buffer, static_cast<size_t>(count), base_ + at);
  }

  // Writes the buffered bytes to the file.
  void Flush();
  // Flush and close.
  void Close();

 private:
  static constexpr size_t kBufferSize = 524288;
  static constexpr int64_t kWindowSize = 65536;
  static constexpr size_t kWindows = 16;

  struct Window {
    int64_t at = 0;     // section position of the first byte
    int64_t valid = 0;  // bytes read into it; 0 for an unused window
    uint64_t used = 0;  // when it last served a read, for replacing the oldest
  };

  // Raises the error of a failed file call; where the file then stands is unknown.
  [[noreturn]] void RaiseFileFailed(int64_t error);
  // Moves the file to the section position `at`, unless it stands there.
  void SeekFile(int64_t at);
  // Reads straight from the file at the position; the bytes read, or 0 when
  // the file could not be positioned there.
  int64_t ReadFile(void* buffer, int64_t count);
  // The window holding `count` bytes from the position, loading one if none does.
  const Window* WindowFor(int64_t count);
  void DropWindows() {
    for (auto& window : windows_) window.valid = 0;
    runs_.clear();
  }
  // Bytes read ahead by Prefetch, as runs of the section in position order.
  struct Run {
    int64_t at = 0;
    int64_t length = 0;
    size_t offset = 0;  // where the run starts in prefetched_
  };
  const Run* RunFor(int64_t at, int64_t length) const;

  std::string fileName_;
  platform::OsFile file_;
  int64_t base_ = 0;
  bool writeBack_ = false;
  bool readOnly_ = false;
  int64_t fileSize_ = 0;  // bytes of the section in the file, the buffered ones not counted
  int64_t position_ = 0;
  int64_t filePosition_ = -1;     // where the file stands in the section; -1 unknown
  std::vector<uint8_t> pending_;  // bytes that follow the file's end
  std::array<Window, kWindows> windows_{};
  std::unique_ptr<uint8_t[]> windowBytes_;  // kWindows * kWindowSize, made at the first small read
  uint64_t reads_ = 0;
  int64_t expectedEnd_ = 0;  // where the reads ExpectRead announced end
  std::vector<Run> runs_;
  std::vector<uint8_t> prefetched_;  // kept between batches, so its room is reused
};

}  // namespace qdb
