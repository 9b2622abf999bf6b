// The password digest: SHA-1 of a text's bytes, and `TDigest`, the 20-byte
// value that holds a digest or a scramble key. A `TDigest` owns its bytes and
// overwrites them with zeros when it is destroyed or cleared, so a key never
// outlives its holder in memory. Pure functions; a `TDigest` is a plain value,
// safe to share between threads for reading.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qdb {

inline constexpr std::size_t kDigestSize = 20;

class TDigest {
 public:
  // All 20 bytes zero.
  TDigest() noexcept = default;
  explicit TDigest(const std::array<std::uint8_t, kDigestSize>& bytes) noexcept;
  // `bytes` points at 20 readable bytes.
  explicit TDigest(const void* bytes) noexcept;
  TDigest(const TDigest& other) noexcept = default;
  TDigest& operator=(const TDigest& other) noexcept = default;
  ~TDigest();

  static constexpr std::size_t size() noexcept { return kDigestSize; }
  const std::uint8_t* data() const noexcept { return bytes_.data(); }
  std::uint8_t* data() noexcept { return bytes_.data(); }
  std::uint8_t operator[](std::size_t i) const noexcept { return bytes_[i]; }
  std::string_view view() const noexcept {
    return {reinterpret_cast<const char*>(bytes_.data()), kDigestSize};
  }

  // Overwrites the bytes with zeros now rather than at destruction.
  void Clear() noexcept;

  // Compares all 20 bytes, taking the same time wherever they differ.
  friend bool operator==(const TDigest& a, const TDigest& b) noexcept;

 private:
  std::array<std::uint8_t, kDigestSize> bytes_{};
};

// SHA-1 (FIPS 180-1) of the text's bytes, without length or terminator. Any
// length is accepted, the empty text included.
TDigest TextDigest(std::string_view text) noexcept;

// A digest as text: 40 small hexadecimal digits, as files of the program store it.
std::string HexDigest(const TDigest& digest);
// True when `text` is such a text.
bool IsHexDigest(std::string_view text) noexcept;

}  // namespace qdb
