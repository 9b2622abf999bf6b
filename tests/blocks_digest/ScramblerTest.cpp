#include "qdb/blocks/Scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace qdb {
namespace {

// The first outputs of the Numerical Recipes generator started from 0, as
// published with it. A zero key folds to the state 0.
constexpr std::array<std::uint32_t, 11> kFirstOutputs = {
    0x3C6EF35F, 0x47502932, 0xD1CCF6E9, 0xAAF95334, 0x6252E503, 0x9F2EC686,
    0x57FE6C2D, 0xA3D95FA8, 0x81FDBEE7, 0x94F0AF1A, 0xCBF633B1};

std::vector<std::uint8_t> LittleEndianBytes(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

std::vector<std::uint8_t> Scrambled(std::vector<std::uint8_t> bytes, const TDigest& key) {
  ScrambleBuffer(bytes.data(), static_cast<std::ptrdiff_t>(bytes.size()), key);
  return bytes;
}

TDigest KeyWithByte(std::size_t index, std::uint8_t value) {
  std::array<std::uint8_t, kDigestSize> bytes{};
  bytes[index] = value;
  return TDigest(bytes);
}

TEST(ScrambleBuffer, ZeroBufferUnderZeroKeyIsTheGeneratorsOutput) {
  const std::vector<std::uint8_t> out =
      Scrambled(std::vector<std::uint8_t>(4 * kFirstOutputs.size()), TDigest());
  std::vector<std::uint8_t> expected;
  for (std::uint32_t word : kFirstOutputs) {
    for (std::uint8_t b : LittleEndianBytes(word)) expected.push_back(b);
  }
  EXPECT_EQ(out, expected);
}

// The tail bytes take only the low byte of one output each, and the seed
// itself is never used as keystream.
TEST(ScrambleBuffer, ShortAndOddLengthsCombineTheTailByteByByte) {
  const TDigest zero;
  EXPECT_EQ(Scrambled({0}, zero), (std::vector<std::uint8_t>{0x5F}));
  EXPECT_EQ(Scrambled({0, 0}, zero), (std::vector<std::uint8_t>{0x5F, 0x32}));
  EXPECT_EQ(Scrambled({0, 0, 0}, zero), (std::vector<std::uint8_t>{0x5F, 0x32, 0xE9}));
  EXPECT_EQ(Scrambled({0, 0, 0, 0, 0, 0, 0}, zero),
            (std::vector<std::uint8_t>{0x5F, 0xF3, 0x6E, 0x3C, 0x32, 0xE9, 0x34}));
  EXPECT_EQ(Scrambled({0xFF, 0x0F, 0xF0}, zero), (std::vector<std::uint8_t>{0xA0, 0x3D, 0x19}));
}

TEST(ScrambleBuffer, LengthZeroOrBelowChangesNothing) {
  std::vector<std::uint8_t> bytes = {1, 2, 3, 4};
  ScrambleBuffer(bytes.data(), 0, TextDigest("k"));
  ScrambleBuffer(bytes.data(), -4, TextDigest("k"));
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  ScrambleBuffer(nullptr, 0, TextDigest("k"));
}

// The key is read as five little-endian words folded by XOR: a key byte at
// offset 4k + 3 is the top byte of its word, and equal words cancel.
TEST(ScrambleBuffer, KeyFoldsAsFiveLittleEndianWords) {
  const std::vector<std::uint8_t> zeros(4);
  // x = 0x80000000; 0x80000000 * 1664525 + 1013904223 = 0xBC6EF35F (mod 2^32).
  const std::vector<std::uint8_t> topBit = LittleEndianBytes(0xBC6EF35F);
  EXPECT_EQ(Scrambled(zeros, KeyWithByte(3, 0x80)), topBit);
  EXPECT_EQ(Scrambled(zeros, KeyWithByte(19, 0x80)), topBit);
  // x = 1: 1664525 + 1013904223 = 1015568748.
  EXPECT_EQ(Scrambled(zeros, KeyWithByte(8, 0x01)), LittleEndianBytes(1015568748u));

  std::array<std::uint8_t, kDigestSize> cancelling{};
  cancelling[1] = cancelling[5] = 0x5A;
  cancelling[14] = cancelling[18] = 0xC3;
  EXPECT_EQ(Scrambled(zeros, TDigest(cancelling)), LittleEndianBytes(kFirstOutputs[0]));
}

TEST(ScrambleBuffer, PiecesRestartTheGenerator) {
  const TDigest key = TextDigest("password");
  std::vector<std::uint8_t> data(16);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37);

  const std::vector<std::uint8_t> whole = Scrambled(data, key);
  std::vector<std::uint8_t> pieces = data;
  ScrambleBuffer(pieces.data(), 8, key);
  ScrambleBuffer(pieces.data() + 8, 8, key);

  EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + 8, pieces.begin()));
  for (std::size_t i = 8; i < 16; ++i) EXPECT_NE(whole[i] ^ data[i], pieces[i] ^ data[i]);
  // Bytes 8..15 of the pieces took the stream of bytes 0..7.
  for (std::size_t i = 8; i < 16; ++i) {
    EXPECT_EQ(pieces[i] ^ data[i], whole[i - 8] ^ data[i - 8]) << "byte " << i;
  }
}

TEST(ScrambleBuffer, UnscrambleRestoresEveryLength) {
  std::mt19937 random(7);
  const TDigest key = TextDigest("round trip");
  for (std::size_t length = 0; length <= 70; ++length) {
    std::vector<std::uint8_t> data(length);
    for (auto& b : data) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> copy = data;
    ScrambleBuffer(copy.data(), static_cast<std::ptrdiff_t>(length), key);
    if (length >= 4) {
      EXPECT_NE(copy, data) << "length " << length;
    }
    UnscrambleBuffer(copy.data(), static_cast<std::ptrdiff_t>(length), key);
    EXPECT_EQ(copy, data) << "length " << length;
  }
}

}  // namespace
}  // namespace qdb
