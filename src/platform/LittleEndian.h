// Loads and stores of the little-endian 32-bit integers and 8-byte doubles
// that database files and item payloads are made of.
//
// Plain functions on raw bytes: the caller guarantees that the 4 or 8 bytes
// are there. They work whatever the byte order of the machine.
#pragma once

#include <bit>
#include <cstdint>

namespace platform {

inline uint32_t LoadUInt32LE(const void* bytes) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline int32_t LoadInt32LE(const void* bytes) {
  return static_cast<int32_t>(LoadUInt32LE(bytes));
}

inline void StoreUInt32LE(void* bytes, uint32_t value) {
  auto* p = static_cast<uint8_t*>(bytes);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void StoreInt32LE(void* bytes, int32_t value) {
  StoreUInt32LE(bytes, static_cast<uint32_t>(value));
}

inline double LoadDoubleLE(const void* bytes) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  return std::bit_cast<double>(bits);
}

inline void StoreDoubleLE(void* bytes, double value) {
  auto bits = std::bit_cast<uint64_t>(value);
  auto* p = static_cast<uint8_t*>(bytes);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace platform
