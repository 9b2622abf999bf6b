// Compression of stored items: a greedy LZ77 coder over blocks of at most
// 32768 bytes, with copies, runs and literals in the block format documented
// with the file format (each block record: a 16-bit little-endian length and
// the block).
//
// The stream routines obtain their work areas once per call and own nothing
// afterwards; the block routines work only inside the areas they are given.
// All routines are reentrant; a stream must not be shared between threads.
#pragma once

#include <cstdint>

#include "platform/Stream.h"

namespace qdb {

// Largest number of item bytes one block encodes.
inline constexpr int kCompressionBlockSize = 32768;
// Most bytes an item can hold: its sizes are signed 32-bit numbers.
inline constexpr int64_t kLargestItem = 2147483647;
// Bytes the encoder may write beyond n before it falls back to a stored block.
inline constexpr int kCompressionSlack = 6;
// Entries of the encoder's hash table of last positions.
inline constexpr int kCompressionHashSize = 4096;

// First byte of a block: the n input bytes follow unchanged.
inline constexpr uint8_t kStoredBlock = 0x80;
// First byte of a block the encoder has encoded.
inline constexpr uint8_t kEncodedBlock = 0x40;

// A copy the encoder can make: `Offset` bytes back, `Length` bytes long.
struct TMatch {
  int Offset = 0;
  int Length = 0;
};

// The encoder's lookup at `position` of the n input bytes: records the
// position in `table` (kCompressionHashSize entries) and reports whether a copy
// of 3 to 18 bytes within 4095 bytes back is possible. Makes no lookup and
// leaves the table alone when fewer than 3 bytes remain.
bool FindMatch(const uint8_t* input, int position, int n, int16_t* table, TMatch& match);

// Encodes n input bytes (1 <= n <= kCompressionBlockSize) into `output`, which
// must hold n + kCompressionSlack bytes, and returns the block length (at most
// n + 1). `table` is a work area of kCompressionHashSize entries.
uint16_t CompressBlock(const uint8_t* input, int n, uint8_t* output, int16_t* table);

// Decodes one block of `length` bytes into `output` (kCompressionBlockSize
// bytes) and returns the number of bytes produced. Damaged blocks raise
// EQDBFileError; nothing is read or written outside the two areas.
uint16_t ExpandBlock(const uint8_t* block, int length, uint8_t* output);

// Compresses all of `source` (from its start; left at its end) into block
// records written at `dest`'s position. Returns the number of bytes written.
// Raises EQDBNoCompress when the work areas cannot be obtained.
int64_t CompressStream(platform::Stream& source, platform::Stream& dest);

// Reads the block records of one item, `storedSize` bytes from `source`'s
// position, and writes the expanded bytes into `dest` from its start; `dest`
// is not shortened and is left at position 0. Returns the number of expanded
// bytes. Damaged or truncated records raise EQDBFileError; EQDBNoCompress
// when the work areas cannot be obtained. Expansion stops with
// EQDBItemTooLarge as soon as the item would pass `limit` bytes, so that a
// few stored bytes can never make the destination grow without bound.
int64_t ExpandStream(platform::Stream& source, platform::Stream& dest, int64_t storedSize,
                     int64_t limit = kLargestItem);

}  // namespace qdb
