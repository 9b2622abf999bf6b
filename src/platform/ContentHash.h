// A fast 128-bit hash of bytes, for telling contents apart where no one
// forges them on purpose: whether a file holds what was written to it.
//
// Four lanes each take every fourth 8-byte word of the text through a step
// that is one-to-one in the lane's state and in the word, so a single
// changed word always changes its lane; the lanes and the length are folded
// into 128 bits at the end. Collisions are rare beyond any practical count
// of messages, but it is not a cryptographic digest, and it is only compared
// within one process: it reads words in the machine's own byte order.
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
