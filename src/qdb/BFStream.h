// A buffered file stream for the index: `TBFStream` turns the many small
// records of an index (a zero-terminated key and three 32-bit integers) into
// a few large file reads or writes.
//
// A stream serves one direction in its life: reading or writing, never both.
// Each stream owns its file handle and buffer. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "platform/OsFile.h"

namespace qdb {

// A file that was just opened, with the name it was opened under.
struct TNamedFile {
  platform::OsFile File;
  std::string Name;
};

class TBFStream {
 public:
  // Opens `fileName` with `mode`; file errors are raised through
  // RaiseOsFileError. A `bufferSize` of -1 asks for a buffer as large as the
  // file. The buffer is granted by AllocateBuffer (1024 to 524288 bytes).
  // The file is opened through `env`.
  TBFStream(platform::Env& env, const std::string& fileName, int64_t bufferSize,
            platform::OpenMode mode);
  // Takes over a file that is already open.
  TBFStream(TNamedFile file, int64_t bufferSize);
  // Passes pending written bytes to the file, ignoring failures; writers call
  // Close to learn of them.
  virtual ~TBFStream();
  TBFStream(const TBFStream&) = delete;
  TBFStream& operator=(const TBFStream&) = delete;

  // False at the end of the data (nothing is consumed then).
  bool ReadInteger(int32_t& value);
  // Reads up to the next zero byte and steps over it, the key whole even
  // when it is longer than a key may be (the caller judges it). False when no
  // zero byte ends the key before the end of data.
  bool ReadString(std::string& key);

  void WriteInteger(int32_t value);
  // The key's characters and one zero byte; `key` holds no zero character.
  void WriteString(std::string_view key);

  // Passes pending written bytes to the file and empties the buffer.
  void FlushBuffer();
  // FlushBuffer, then moves the file position. Returns the new position.
  int64_t Seek(int64_t offset, platform::SeekOrigin origin);
  // FlushBuffer and close the file.
  void Close();

  const std::string& FileName() const { return fileName_; }
  int32_t BufferLimit() const { return limit_; }

 protected:
  platform::OsFile& File() { return file_; }

 private:
  void Setup(int64_t bufferSize);
  // Moves the unconsumed bytes to the start of the buffer and reads more.
  // False when the file ended already or the buffer cannot take more.
  bool Refill();
  int32_t Consumed() const { return position_; }
  void WriteRecord(const void* bytes, int32_t count);

  std::string fileName_;
  platform::OsFile file_;
  std::unique_ptr<uint8_t[]> buffer_;
  int32_t limit_ = 0;
  int32_t position_ = 0;  // next byte to read or write
  int32_t valid_ = 0;     // bytes read from the file
  bool dirty_ = false;
};

}  // namespace qdb
