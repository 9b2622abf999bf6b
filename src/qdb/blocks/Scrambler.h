// The section scrambler of password-protected files: XORs a buffer with the
// keystream of the Numerical Recipes linear congruential generator, seeded
// from a 20-byte key. Every call starts the generator afresh, so data
// scrambled in pieces must be unscrambled in the same pieces. Applying it
// twice with the same key and length restores the buffer. Pure functions,
// safe from any thread on buffers the caller owns; the generator state is
// wiped before returning.
#pragma once

#include <cstddef>

#include "qdb/blocks/TextDigest.h"

namespace qdb {

// Changes `length` bytes at `buffer` in place; a length of 0 or less changes
// nothing. The key is read as five little-endian 32-bit words.
void ScrambleBuffer(void* buffer, std::ptrdiff_t length, const TDigest& key) noexcept;

// The same operation, named for the reading side.
void UnscrambleBuffer(void* buffer, std::ptrdiff_t length, const TDigest& key) noexcept;

}  // namespace qdb
