// A fast 128-bit hash of bytes, for telling contents apart where no one
// forges them on purpose: whether a file holds what was written to it.
//
// Two lanes each take the text eight bytes at a time through a step that is
// one-to-one in the lane's state and in the word, so texts of one length
// that differ in a single word always hash apart; for other differences a
// collision is rare beyond any practical count of messages. Not a
// cryptographic digest, and only compared within one process: it reads
// words in the machine's own byte order.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct ContentHash {
  uint64_t low = 0;
  uint64_t high = 0;
  friend bool operator==(const ContentHash&, const ContentHash&) = default;
  friend auto operator<=>(const ContentHash&, const ContentHash&) = default;
};

ContentHash HashContent(std::string_view text) noexcept;

}  // namespace platform
