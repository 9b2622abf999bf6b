#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ReferenceCoder.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"

namespace qdb {
namespace {

using Bytes = std::vector<uint8_t>;

// The output area sits inside a larger, poisoned one, so that a write outside
// it shows up even without a sanitizer.
struct GuardedOutput {
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kPoison = 0xA5;
  Bytes area = Bytes(kGuard + kCompressionBlockSize + kGuard, kPoison);
  uint8_t* data() { return area.data() + kGuard; }
  bool GuardsIntact() const {
    for (size_t k = 0; k < kGuard; ++k) {
      if (area[k] != kPoison || area[area.size() - 1 - k] != kPoison) return false;
    }
    return true;
  }
  // Whether every byte from `produced` on still holds the poison.
  bool UntouchedFrom(size_t produced) const {
    return std::all_of(area.begin() + static_cast<ptrdiff_t>(kGuard + produced), area.end(),
                       [](uint8_t b) { return b == kPoison; });
  }
};

Bytes Expand(const Bytes& block) {
  GuardedOutput output;
  const uint16_t produced =
      ExpandBlock(block.data(), static_cast<int>(block.size()), output.data());
  EXPECT_TRUE(output.GuardsIntact());
  return Bytes(output.data(), output.data() + produced);
}

Bytes LiteralGroups(int literals) {
  Bytes block{0x40};
  for (int k = 0; k < literals; ++k) {
    if (k % 16 == 0) block.insert(block.end(), {0x00, 0x00});
    block.push_back(static_cast<uint8_t>(k));
  }
  return block;
}

// A literal followed by copies of offset 1 and length 18 until `copies` are written.
Bytes CopyChain(int copies) {
  Bytes block{0x40};
  for (int item = 0; item <= copies; ++item) {
    if (item % 16 == 0) {
      const int itemsHere = std::min(16, copies + 1 - item);
      unsigned control = 0;
      for (int k = 0; k < itemsHere; ++k) {
        if (item + k > 0) control |= 0x8000u >> k;
      }
      block.insert(block.end(), {uint8_t(control >> 8), uint8_t(control)});
    }
    if (item == 0) {
      block.push_back('s');
    } else {
      block.insert(block.end(), {0x00, 0x1F});
    }
  }
  return block;
}

Bytes Runs(std::initializer_list<int> lengths) {
  Bytes block{0x40, 0x00, 0x00};
  unsigned control = 0;
  int k = 0;
  for (const int length : lengths) {
    control |= 0x8000u >> k++;
    const int stored = length - 16;
    block.insert(block.end(), {0x00, uint8_t(stored >> 8), uint8_t(stored), 'z'});
  }
  block[1] = static_cast<uint8_t>(control >> 8);
  block[2] = static_cast<uint8_t>(control);
  return block;
}

struct DamagedBlock {
  const char* name;
  Bytes block;
};

class ExpandBlockDamage : public ::testing::TestWithParam<DamagedBlock> {};

TEST_P(ExpandBlockDamage, RaisesAndStaysInsideItsAreas) {
  const Bytes& block = GetParam().block;
  // The block is copied into an area of exactly its size, so that a read past
  // its end is caught by the address sanitizer.
  auto exact = std::make_unique<uint8_t[]>(block.size());
  std::copy(block.begin(), block.end(), exact.get());
  GuardedOutput output;
  EXPECT_THROW(ExpandBlock(exact.get(), static_cast<int>(block.size()), output.data()),
               EQDBFileError);
  EXPECT_TRUE(output.GuardsIntact());
  EXPECT_FALSE(testing::ReferenceExpandBlock(block).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ExpandBlockDamage,
    ::testing::Values(
        DamagedBlock{"EncodedBlockWithoutWholeControlWord", {0x40, 0x00}},
        DamagedBlock{"SecondControlWordCutShort",
                     [] {
                       Bytes block = LiteralGroups(16);
                       block.push_back(0x00);
                       return block;
                     }()},
        DamagedBlock{"ControlWordWithoutItems",
                     [] {
                       Bytes block = LiteralGroups(16);
                       block.insert(block.end(), {0x80, 0x00});
                       return block;
                     }()},
        DamagedBlock{"CopyCutShort", {0x40, 0x40, 0x00, 'a', 0x00}},
        DamagedBlock{"RunCutShort", {0x40, 0x80, 0x00, 0x00, 0x00, 0x04}},
        DamagedBlock{"CopyBeforeTheFirstByte", {0x40, 0x80, 0x00, 0x00, 0x10}},
        DamagedBlock{"CopyReachingBeforeTheStart", {0x40, 0x40, 0x00, 'a', 0x00, 0x20}},
        DamagedBlock{"LiteralsPastTheOutput", LiteralGroups(kCompressionBlockSize + 1)},
        DamagedBlock{"CopiesPastTheOutput", CopyChain(kCompressionBlockSize / 18 + 1)},
        DamagedBlock{"RunsPastTheOutput", Runs({4111, 4111, 4111, 4111, 4111, 4111, 4111, 4111})},
        DamagedBlock{"RunFieldBeyondWhatTheEncoderWrites",
                     {0x40, 0x80, 0x00, 0x00, 0xFF, 0xFF, 'z'}},
        DamagedBlock{"StoredBlockPastTheOutput",
                     [] {
                       Bytes block(kCompressionBlockSize + 2, 'x');
                       block[0] = kStoredBlock;
                       return block;
                     }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExpandBlock, FillsTheOutputAreaExactly) {
  const int copies = (kCompressionBlockSize - 1) / 18;  // 1820 copies: 32761 bytes
  Bytes block = CopyChain(copies);
  EXPECT_EQ(Expand(block).size(), size_t{1} + copies * 18);

  const Bytes runs = Runs({4111, 4111, 4111, 4111, 4111, 4111, 4111, 3991});
  const Bytes output = Expand(runs);
  EXPECT_EQ(output, Bytes(kCompressionBlockSize, 'z'));

  EXPECT_EQ(Expand(LiteralGroups(kCompressionBlockSize)).size(), size_t{kCompressionBlockSize});
}

TEST(ExpandBlock, ReadsTheFormatsCorners) {
  EXPECT_TRUE(Expand({}).empty());
  EXPECT_TRUE(Expand({0x40}).empty());
  EXPECT_TRUE(Expand({0x80}).empty());
  EXPECT_TRUE(Expand({0x40, 0xFF, 0xFF}).empty());
  // Any first byte but the stored marker means an encoded block.
  EXPECT_EQ(Expand({0x00, 0x00, 0x00, 'h', 'i'}), (Bytes{'h', 'i'}));
  // Control bits beyond the last item are ignored.
  EXPECT_EQ(Expand({0x40, 0x3F, 0xFF, 'h', 'i'}), (Bytes{'h', 'i'}));
  // A copy with an offset below 8 overlaps its own output byte by byte.
  EXPECT_EQ(Expand({0x40, 0x08, 0x00, 'a', 'b', 'c', 'd', 0x00, 0x4F}),
            Bytes(std::string_view("abcdabcdabcdabcdabcdab").begin(),
                  std::string_view("abcdabcdabcdabcdabcdab").end()));
}

// Callers expand in place in front of bytes they keep, so a block may not
// write scratch bytes past its output, not even in its wide-copy stretches.
TEST(ExpandBlock, WritesNothingBeyondItsOutput) {
  std::mt19937 random(5150);
  for (int round = 0; round < 200; ++round) {
    // Items of every kind with short and long offsets, in blocks of every length.
    Bytes input;
    const size_t size = 1 + random() % kCompressionBlockSize;
    while (input.size() < size) {
      const uint32_t pick = random() % 8;
      if (pick == 0 && input.size() > 20) {
        const size_t back = 1 + random() % std::min<size_t>(input.size(), 4000);
        for (size_t k = 0, n = 3 + random() % 30; k < n; ++k) {
          input.push_back(input[input.size() - back]);
        }
      } else if (pick == 1) {
        input.insert(input.end(), 16 + random() % 40, static_cast<uint8_t>(random()));
      } else {
        input.push_back(static_cast<uint8_t>(random() % (pick == 2 ? 256 : 4)));
      }
    }
    input.resize(size);
    const Bytes block = testing::ReferenceCompressBlock(input);
    GuardedOutput output;
    const uint16_t produced =
        ExpandBlock(block.data(), static_cast<int>(block.size()), output.data());
    ASSERT_EQ(Bytes(output.data(), output.data() + produced), input) << round;
    ASSERT_TRUE(output.UntouchedFrom(produced)) << round;
  }
}

// Random item sequences, well formed and damaged, against the plain decoder.
TEST(ExpandBlock, AgreesWithThePlainDecodingOnArbitraryBlocks) {
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    Bytes block{static_cast<uint8_t>(round % 7 == 0 ? random() : 0x40)};
    const int length = static_cast<int>(random() % 300);
    for (int k = 0; k < length; ++k) {
      // Small values make short offsets and runs likely, so that many blocks decode.
      block.push_back(static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 8));
    }
    const auto expected = testing::ReferenceExpandBlock(block);
    auto exact = std::make_unique<uint8_t[]>(block.size());
    std::copy(block.begin(), block.end(), exact.get());
    GuardedOutput output;
    if (expected.has_value()) {
      const uint16_t produced =
          ExpandBlock(exact.get(), static_cast<int>(block.size()), output.data());
      ASSERT_EQ(Bytes(output.data(), output.data() + produced), *expected) << round;
      ASSERT_TRUE(output.UntouchedFrom(produced)) << round;
    } else {
      ASSERT_THROW(ExpandBlock(exact.get(), static_cast<int>(block.size()), output.data()),
                   EQDBFileError)
          << round;
    }
    ASSERT_TRUE(output.GuardsIntact());
  }
}

}  // namespace
}  // namespace qdb
