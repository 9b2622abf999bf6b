#include "platform/ContentHash.h"

#include <cstring>

namespace platform {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr int kLanes = 4;
constexpr size_t kStripe = 8 * kLanes;

constexpr uint64_t RotateLeft(uint64_t value, int bits) {
  return (value << bits) | (value >> (64 - bits));
}

// One-to-one in `state` for a given `word` and in `word` for a given state:
// adding, rotating and multiplying by an odd number are each invertible.
// The word is multiplied before it is added, so that its top bit does not
// cancel a difference the step before left in the state's top bit.
constexpr uint64_t Step(uint64_t state, uint64_t word, uint64_t prime) {
  return RotateLeft(state + word * kPrime2, 31) * prime;
}

// Spreads every bit over all the others; one-to-one.
constexpr uint64_t Finish(uint64_t state) {
  state ^= state >> 33;
  state *= kPrime2;
  state ^= state >> 29;
  state *= kPrime3;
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
  // Four lanes, each taking every fourth word, so that their steps overlap.
  uint64_t lane[kLanes] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                           0x082EFA98EC4E6C89ull};
  constexpr uint64_t kPrimes[kLanes] = {kPrime1, kPrime2, kPrime3, kPrime4};
  const char* at = text.data();
  size_t left = text.size();
  for (; left >= kStripe; at += kStripe, left -= kStripe) {
    for (int i = 0; i < kLanes; ++i) lane[i] = Step(lane[i], Load64(at + 8 * i), kPrimes[i]);
  }
  // The last words, the final one padded with zeros, go to the lanes in turn.
  char tail[kStripe] = {};
  std::memcpy(tail, at, left);
  for (size_t i = 0; i * 8 < left; ++i) lane[i] = Step(lane[i], Load64(tail + 8 * i), kPrimes[i]);
  // Each lane mixed through on its own first: the last step's difference
  // does not depend on the state, so lanes folded raw could cancel out.
  const uint64_t length = text.size();
  const uint64_t low = Finish(Finish(lane[0]) ^ RotateLeft(Finish(lane[1]), 17) ^ length);
  const uint64_t high = Finish(Finish(lane[2]) ^ RotateLeft(Finish(lane[3]), 41) ^ low);
  return {low, high};
}

}  // namespace platform
