/*
 * Checks block compression in three ways: encodings worked out by hand, direct calls to the match
 * finder, and byte-for-byte comparison with a plain reference encoder. Compress and Expand wrap
 * the calls under test and trim the output to the returned length, so whole vectors can be
 * compared. Several match tests call FindMatch repeatedly on one table, because a later result
 * depends on the position an earlier call recorded there. The random inputs come from fixed seeds,
 * so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ReferenceCoder.h"
#include "qdb/blocks/Compression.h"

namespace qdb {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Repeat(std::string_view text, int times) {
  Bytes bytes;
  for (int k = 0; k < times; ++k) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// The output area has kCompressionSlack bytes more than the input. The table is passed without
// initial values, so the tests rely on CompressBlock to prepare it.
Bytes Compress(const Bytes& input) {
  Bytes output(input.size() + kCompressionSlack);
  int16_t table[kCompressionHashSize];
  const uint16_t length =
      CompressBlock(input.data(), static_cast<int>(input.size()), output.data(), table);
  output.resize(length);
  return output;
}

// ExpandBlock is told no capacity for its output, so the area must have room for a full block
// however short the input is.
Bytes Expand(const Bytes& block) {
  Bytes output(kCompressionBlockSize);
  output.resize(ExpandBlock(block.data(), static_cast<int>(block.size()), output.data()));
  return output;
}

// A block starts with 0x40 if encoded or 0x80 if stored. After 0x40 comes a big-endian control
// word whose bits, highest first, are 0 for a literal and 1 for a copy or run. Six times "abc"
// gives three literals and a copy: bits 0001 make 0x1000, and offset 3 with length 15 makes 3 * 16
// + (15 - 3) = 0x3C.
struct WorkedExample {
  const char* name;
  Bytes input;
  Bytes block;
};

class CompressBlockExamples : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(CompressBlockExamples, EncodesExactlyAndExpandsBack) {
  const WorkedExample& example = GetParam();
  EXPECT_EQ(Compress(example.input), example.block);
  EXPECT_EQ(Expand(example.block), example.input);
}

// A run item holds its length minus 16, so 20 bytes store 4. A run ends at 4095 bytes (4095 - 16 =
// 0x0FEF), which leaves the last of 4096 as a literal. Fifteen equal bytes become a literal and a
// copy of offset 1 and length 14: 16 + 11 = 0x1B. Encoding "abc" would take six bytes against four
// stored.
INSTANTIATE_TEST_SUITE_P(
    Blocks, CompressBlockExamples,
    ::testing::Values(
        WorkedExample{"TwentyEqualBytesAreOneRun",
                      Repeat("a", 20),
                      {0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61}},
        WorkedExample{"CopyOverlapsItsOwnOutput",
                      Repeat("abc", 6),
                      {0x40, 0x10, 0x00, 0x61, 0x62, 0x63, 0x00, 0x3C}},
        WorkedExample{
            "FifteenEqualBytesAreNoRun", Repeat("a", 15), {0x40, 0x40, 0x00, 0x61, 0x00, 0x1B}},
        WorkedExample{"LongestRunThenALiteral",
                      Repeat("a", 4096),
                      {0x40, 0x80, 0x00, 0x00, 0x0F, 0xEF, 0x61, 0x61}},
        WorkedExample{"LongerEncodingIsStored", Repeat("abc", 1), {0x80, 0x61, 0x62, 0x63}},
        WorkedExample{"SingleByteIsStored", Repeat("x", 1), {0x80, 0x78}},
        // Sixteen runs fill one group: the block ends after the sixteenth item
        // with no further control word.
        WorkedExample{"FullLastGroupHasNoTrailingControlWord",
                      Repeat("aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb", 8),
                      [] {
                        Bytes block{0x40, 0xFF, 0xFF};
                        // Each run is exactly 16 bytes long, so its length field is 0. The 256
                        // input bytes shrink to 3 + 16 * 4 = 67.
                        for (int k = 0; k < 16; ++k) {
                          block.insert(block.end(), {0x00, 0x00, 0x00, uint8_t(k % 2 ? 'b' : 'a')});
                        }
                        return block;
                      }()},
        WorkedExample{"SeventeenthItemOpensANewGroup",
                      [] {
                        Bytes input = Repeat("aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb", 8);
                        input.insert(input.end(), 17, 'c');
                        return input;
                      }(),
                      [] {
                        Bytes block{0x40, 0xFF, 0xFF};
                        for (int k = 0; k < 16; ++k) {
                          block.insert(block.end(), {0x00, 0x00, 0x00, uint8_t(k % 2 ? 'b' : 'a')});
                        }
                        // Only the top bit of the new control word is used, and the run of 17
                        // stores 17 - 16 = 1.
                        block.insert(block.end(), {0x80, 0x00, 0x00, 0x00, 0x01, 'c'});
                        return block;
                      }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindMatch, RecordsThePositionAndReportsTheCopy) {
  const Bytes input = Repeat("abcdefghijklmnopqrstuvwxyz", 2);
  std::vector<int16_t> table(kCompressionHashSize, -1);
  TMatch match;
  // Nothing is found here, but the call records position 0, the candidate that the next call
  // needs.
  EXPECT_FALSE(FindMatch(input.data(), 0, static_cast<int>(input.size()), table.data(), match));
  ASSERT_TRUE(FindMatch(input.data(), 26, static_cast<int>(input.size()), table.data(), match));
  EXPECT_EQ(match.Offset, 26);
  EXPECT_EQ(match.Length, 18);  // capped although 26 bytes agree
  // The table now holds the newer position.
  EXPECT_EQ(std::count(table.begin(), table.end(), 26), 1);
  EXPECT_EQ(std::count(table.begin(), table.end(), 0), 0);
}

TEST(FindMatch, LengthStopsAtTheEndOfTheInput) {
  const Bytes input = Repeat("abcd", 3);  // 12 bytes
  std::vector<int16_t> table(kCompressionHashSize, -1);
  TMatch match;
  EXPECT_FALSE(FindMatch(input.data(), 0, 12, table.data(), match));
  // A match may run on into the bytes being coded: position 4 is compared with position 0 until
  // the input ends, so the length is 12 - 4 = 8.
  ASSERT_TRUE(FindMatch(input.data(), 4, 12, table.data(), match));
  EXPECT_EQ(match.Offset, 4);
  EXPECT_EQ(match.Length, 8);
}

TEST(FindMatch, MakesNoLookupInTheLastTwoBytes) {
  const Bytes input = Repeat("aaa", 2);
  std::vector<int16_t> table(kCompressionHashSize, -1);
  TMatch match;
  // A lookup needs three bytes, and positions 4 and 5 of six have fewer left, so the table must
  // stay as it was. Position 3 is the last one that gets recorded.
  for (int position : {4, 5}) {
    EXPECT_FALSE(FindMatch(input.data(), position, 6, table.data(), match));
  }
  EXPECT_EQ(std::count(table.begin(), table.end(), -1), kCompressionHashSize);
  EXPECT_FALSE(FindMatch(input.data(), 3, 6, table.data(), match));
  EXPECT_EQ(std::count(table.begin(), table.end(), 3), 1);
}

TEST(FindMatch, ReachesAtMost4095BytesBack) {
  // A copy item has twelve bits for its offset, so 4095 is the farthest reach. An offset of 4096
  // would leave those bits zero, which marks a run.
  for (const int distance : {100, 4095, 4096, 4097}) {
    Bytes input(static_cast<size_t>(distance) + 20, 'q');
    input[0] = input[distance] = 'a';
    input[1] = input[distance + 1] = 'b';
    input[2] = input[distance + 2] = 'c';
    const int n = static_cast<int>(input.size());
    std::vector<int16_t> table(kCompressionHashSize, -1);
    TMatch match;
    FindMatch(input.data(), 0, n, table.data(), match);
    const bool found = FindMatch(input.data(), distance, n, table.data(), match);
    EXPECT_EQ(found, distance <= 4095) << distance;
    if (found) {
      EXPECT_EQ(match.Offset, distance);
      EXPECT_EQ(match.Length, 18);
    }
  }
}

TEST(FindMatch, RejectsMatchesShorterThanThree) {
  // Make the slot of "abd" claim that it stood at position 0, where "abc" is:
  // only two bytes agree, so there is no copy.
  const Bytes input{'a', 'b', 'c', 'a', 'b', 'd'};
  // This first call only reveals which slot "abd" hashes to, so the test needs no copy of the hash
  // function.
  std::vector<int16_t> probe(kCompressionHashSize, -1);
  TMatch match;
  FindMatch(input.data(), 3, 6, probe.data(), match);
  std::vector<int16_t> table(kCompressionHashSize, -1);
  for (size_t k = 0; k < probe.size(); ++k) {
    if (probe[k] == 3) table[k] = 0;
  }
  EXPECT_FALSE(FindMatch(input.data(), 3, 6, table.data(), match));
}

// Inputs whose encodings exercise every item kind and every boundary the fast
// paths have: runs around 16 and 4095, copies near the end, tiny alphabets.
std::vector<Bytes> AwkwardInputs() {
  std::vector<Bytes> inputs;
  std::mt19937 random(12345);
  for (int n = 1; n <= 80; ++n) {
    for (int alphabet : {1, 2, 3, 5, 40}) {
      Bytes input(static_cast<size_t>(n));
      for (auto& byte : input) byte = static_cast<uint8_t>('a' + random() % alphabet);
      inputs.push_back(input);
    }
  }
  // The prefix puts the run at position 2 instead of 0. A run of 4111 splits into 4095 + 16, where
  // the rest is just long enough for a second run item, while 4096 leaves a single byte.
  for (int run : {15, 16, 17, 23, 24, 25, 4094, 4095, 4096, 4111, 8190, 8191}) {
    Bytes input{'<', '>'};
    input.insert(input.end(), static_cast<size_t>(run), 'r');
    inputs.push_back(input);
    input.push_back('!');
    inputs.push_back(input);
  }
  for (int size : {1000, 4097, 20000, 32767, 32768}) {
    for (int kind = 0; kind < 4; ++kind) {
      Bytes input(static_cast<size_t>(size));
      for (int k = 0; k < size; ++k) {
        switch (kind) {
          case 0:
            input[k] = static_cast<uint8_t>(random());
            break;
          case 1:
            input[k] = static_cast<uint8_t>("the quick brown fox "[random() % 20]);
            break;
          case 2:
            input[k] = static_cast<uint8_t>((k / (1 + random() % 40)) % 7);
            break;
          default:
            // Stretches of 200 patterned bytes alternate with 51 random ones, so copies and
            // literals mix within one block.
            input[k] = static_cast<uint8_t>(k % 251 < 200 ? k % 13 : random());
            break;
        }
      }
      inputs.push_back(input);
    }
  }
  return inputs;
}

TEST(CompressBlock, AgreesByteForByteWithThePlainCoding) {
  for (const Bytes& input : AwkwardInputs()) {
    const Bytes block = Compress(input);
    ASSERT_EQ(block, testing::ReferenceCompressBlock(input)) << "input of " << input.size();
    ASSERT_LE(block.size(), input.size() + 1);
    ASSERT_EQ(Expand(block), input) << "input of " << input.size();
  }
}

TEST(CompressBlock, StoresAFullIncompressibleBlock) {
  Bytes input(kCompressionBlockSize);
  std::mt19937 random(99);
  for (auto& byte : input) byte = static_cast<uint8_t>(random());
  const Bytes block = Compress(input);
  // The marker byte makes the block one byte longer than its input, the largest size an encoder
  // returns.
  ASSERT_EQ(block.size(), size_t{kCompressionBlockSize} + 1);
  EXPECT_EQ(block[0], kStoredBlock);
  EXPECT_EQ(Expand(block), input);
}

}  // namespace
}  // namespace qdb
