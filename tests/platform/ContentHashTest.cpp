// The content hash tells apart what differs in any one byte, and texts that
// differ only by trailing zero bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ContentHash.h"

namespace {

TEST(ContentHash, EveryChangedByteAndEveryLengthHashesApart) {
  const std::string text = "Subject: the quarterly figures, as promised\r\n";
  const platform::ContentHash original = platform::HashContent(text);
  EXPECT_EQ(platform::HashContent(std::string(text)), original);
  std::set<std::pair<uint64_t, uint64_t>> seen{{original.low, original.high}};
  for (size_t at = 0; at < text.size(); ++at) {
    for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      const platform::ContentHash hash = platform::HashContent(changed);
      EXPECT_TRUE(seen.insert({hash.low, hash.high}).second) << at << " " << int(flip);
    }
  }
  // Zero bytes at the end, which pad a last partial word, still count.
  std::string padded;
  for (int length = 0; length <= 17; ++length) {
    EXPECT_TRUE(
        seen.insert({platform::HashContent(padded).low, platform::HashContent(padded).high}).second)
        << length;
    padded.push_back('\0');
  }
}

}  // namespace
