#include "qdb/blocks/Scrambler.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/SecureWipe.h"

namespace qdb {

namespace {

constexpr std::uint32_t kMultiplier = 1664525u;
constexpr std::uint32_t kIncrement = 1013904223u;

// The keystream word as it lies in memory when stored little-endian, so that
// XOR with a natively loaded word treats the buffer as little-endian words.
constexpr std::uint32_t LittleEndian(std::uint32_t x) noexcept {
  if constexpr (std::endian::native == std::endian::little) {
    return x;
  } else {
    return ((x & 0xFFu) << 24) | ((x & 0xFF00u) << 8) | ((x >> 8) & 0xFF00u) | (x >> 24);
  }
}

}  // namespace

void ScrambleBuffer(void* buffer, std::ptrdiff_t length, const TDigest& key) noexcept {
  if (length <= 0) return;
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::uint32_t x = 0;
  for (std::size_t i = 0; i < kDigestSize; ++i) x ^= std::uint32_t{key[i]} << (8 * (i % 4));

  const std::size_t words = static_cast<std::size_t>(length) / 4;
  for (std::size_t j = 0; j < words; ++j, p += 4) {
    x = x * kMultiplier + kIncrement;
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    word ^= LittleEndian(x);
    std::memcpy(p, &word, 4);
  }
  for (std::size_t r = static_cast<std::size_t>(length) % 4; r > 0; --r, ++p) {
    x = x * kMultiplier + kIncrement;
    *p ^= static_cast<std::uint8_t>(x);
  }
  platform::SecureWipe(&x, sizeof(x));
}

void UnscrambleBuffer(void* buffer, std::ptrdiff_t length, const TDigest& key) noexcept {
  ScrambleBuffer(buffer, length, key);
}

}  // namespace qdb
