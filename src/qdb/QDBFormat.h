// The fixed bytes of a database file: signature, markers, the limits of its
// 32-bit fields, the segment size of scrambled sections and the empty file.
// docs/qdb-format.md describes the whole layout. Constants and pure helpers
// only, safe from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace qdb {

inline constexpr std::string_view kSignature{"QDB\0", 4};
inline constexpr std::string_view kPasswordMarker{"QPW\0", 4};
inline constexpr std::string_view kIndexMarker{"QIX\0", 4};
inline constexpr int kMarkerSize = 4;
inline constexpr int kLengthSize = 4;

// Every length, offset and size in the file is a signed 32-bit field.
inline constexpr int64_t kMaxFieldValue = 2147483647;

inline constexpr int kMaxKeyLength = 255;
// Zero byte of the key plus Offset, StoredSize and Flags.
inline constexpr int kEntryOverhead = 1 + 3 * 4;

// Protected sections are scrambled in segments of this many bytes, each as one buffer.
inline constexpr int32_t kSegmentSize = 524288;

// A data length that reads as the password marker. An unprotected file may
// not carry it, or every reader would take the file for a protected one.
inline constexpr int64_t kAmbiguousDataLength = 0x00575051;

// The internal item that makes the ordinary keys of a file compare case-sensitively.
inline constexpr std::string_view kCaseSensitiveKey = "QDBCaseSensitive";

// The file a newly assigned name gets: no items, index length 5 (the count
// and one byte that is never read).
inline constexpr std::string_view kEmptyFile{
    "QDB\0"
    "\0\0\0\0"
    "QIX\0"
    "\5\0\0\0"
    "\0\0\0\0"
    "\0",
    21};

inline void PutInt32(uint8_t* at, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
  at[2] = static_cast<uint8_t>(v >> 16);
  at[3] = static_cast<uint8_t>(v >> 24);
}

inline int32_t GetInt32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 |
                              static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace qdb
