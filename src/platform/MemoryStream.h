// A growable block of bytes in memory with a position.
//
// Writing past the end grows the block; reading stops at the end. `Data()`
// gives direct access to the bytes, valid until the next call that grows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Stream.h"

namespace platform {

class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  ~MemoryStream() override;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return size_; }

  // Releases the bytes; size and position become 0.
  void Clear();
  // Makes room for `capacity` bytes without changing the size.
  void Reserve(int64_t capacity);
  // The bytes held room for: what writing up to it costs no allocation.
  int64_t Capacity() const { return capacity_; }
  // The room a write of `size` bytes into an empty stream takes.
  static int64_t RoomFor(int64_t size);

  // Writing in place, for producers that generate their bytes directly into
  // the stream: `BeginWrite` makes room for up to `count` bytes at the position
  // and returns where they go (valid until the next call that grows the block);
  // `EndWrite` then takes the first `count` of them as written, as `Write`
  // would. Bytes of the room that are not taken keep no promised value.
  uint8_t* BeginWrite(int64_t count);
  void EndWrite(int64_t count);

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(data_), static_cast<size_t>(size_)};
  }

  // Replaces the contents with the file's bytes; raises EFOpenError.
  void LoadFromFile(const std::string& path);

 private:
  void Grow(int64_t needed);

  uint8_t* data_ = nullptr;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t position_ = 0;
};

}  // namespace platform
