// A plain, byte-at-a-time coding of the block format, written for clarity and
// kept apart from the library's tuned coder, so that tests can check the tuned
// one byte for byte against it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qdb::testing {

// The block for 1 to 32768 input bytes, exactly as the encoder must write it.
std::vector<uint8_t> ReferenceCompressBlock(const std::vector<uint8_t>& input);

// The bytes a block expands to, or nothing when the block is damaged.
std::optional<std::vector<uint8_t>> ReferenceExpandBlock(const std::vector<uint8_t>& block);

}  // namespace qdb::testing
