// A stream over one operating-system file.
//
// Opening raises EFOpenError, creating EFCreateError; both carry the negated
// operating-system error number. The file is closed when the stream is destroyed.
#pragma once

#include <string>

#include "platform/OsFile.h"
#include "platform/Stream.h"

namespace platform {

class FileStream final : public Stream {
 public:
  FileStream(const std::string& path, OpenMode mode);
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override;

  const std::string& Path() const { return path_; }

 private:
  static constexpr int64_t kUnknown = -1;

  std::string path_;
  OsFile file_;
  int64_t position_ = kUnknown;  // where the file stands, as far as this stream moved it
};

}  // namespace platform
