// The open data working file of a TQDB: a file stream whose appends collect
// in one buffer of 512 KiB and reach the file in large writes, since a
// database grows by many small items. Any read, seek elsewhere or resize
// passes the buffered bytes on first, so readers always see every item.
//
// Owns its file handle and buffer. A failed write keeps the buffered bytes
// (nothing is dropped silently) and raises EQDBFileError. Not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/OsFile.h"
#include "platform/Stream.h"

namespace qdb {

class TDataFile final : public platform::Stream {
 public:
  // Opens an existing working file for reading and writing; file errors go
  // through RaiseOsFileError.
  explicit TDataFile(const std::string& fileName);
  // Drops what was not written: writers call Close to keep it.
  ~TDataFile() override = default;
  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return fileSize_ + static_cast<int64_t>(pending_.size()); }

  // Writes the buffered bytes to the file.
  void Flush();
  // Flush and close.
  void Close();

 private:
  static constexpr size_t kBufferSize = 524288;

  std::string fileName_;
  platform::OsFile file_;
  int64_t fileSize_ = 0;  // bytes in the file, the buffered ones not counted
  int64_t position_ = 0;
  std::vector<uint8_t> pending_;  // bytes that follow the file's end
};

}  // namespace qdb
