#include "platform/ContentHash.h"

#include <cstring>

namespace platform {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

constexpr uint64_t RotateLeft(uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

// One-to-one in `state` for a given `word` and in `word` for a given state:
// xor, rotation and multiplication by an odd number are each invertible.
constexpr uint64_t Step(uint64_t state, uint64_t word, uint64_t prime, int bits) {
  return RotateLeft(state ^ word, bits) * prime;
}

constexpr uint64_t Finish(uint64_t state) {
  state ^= state >> 33;
  state *= kPrime2;
  state ^= state >> 29;
  state *= kPrime1;
  state ^= state >> 32;
  return state;
}

uint64_t Load64(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

ContentHash HashContent(std::string_view text) noexcept {
  uint64_t low = 0x243F6A8885A308D3ull;
  uint64_t high = 0x13198A2E03707344ull;
  const char* at = text.data();
  size_t left = text.size();
  for (; left >= 8; at += 8, left -= 8) {
    const uint64_t word = Load64(at);
    low = Step(low, word, kPrime1, 31);
    high = Step(high, word, kPrime2, 27);
  }
  if (left > 0) {
    char tail[8] = {};
    std::memcpy(tail, at, left);
    const uint64_t word = Load64(tail);
    low = Step(low, word, kPrime1, 31);
    high = Step(high, word, kPrime2, 27);
  }
  const uint64_t length = text.size();
  low = Step(low, length, kPrime1, 31);
  high = Step(high, length ^ low, kPrime2, 27);
  return {Finish(low), Finish(high ^ low)};
}

}  // namespace platform
