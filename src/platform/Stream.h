// A stream of bytes with a position: the common base of memory and file
// streams. Items travel between the database and its callers as streams.
//
// `Read` and `Write` move as many bytes as they can and say how many;
// `ReadBuffer` and `WriteBuffer` move all or raise EReadError/EWriteError.
#pragma once

#include <cstdint>

#include "platform/OsFile.h"

namespace platform {

class Stream {
 public:
  virtual ~Stream() = default;

  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual void SetSize(int64_t size) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies `count` bytes from the source's position; with a count of 0 the
  // whole source is copied from its start. Returns the bytes copied.
  int64_t CopyFrom(Stream& source, int64_t count);
};

}  // namespace platform
