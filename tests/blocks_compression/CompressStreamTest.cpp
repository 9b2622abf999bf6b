/*
 * Tests the stream layer, which cuts an item into blocks and puts a two-byte little-endian length
 * before each one. Inputs go through CompressStream and back through ExpandStream, and the stored
 * bytes are also split into records and compared with the reference encoder. Further tests fix
 * where each call starts and leaves the stream positions, and that bytes behind the expanded item
 * survive. Damaged items must either raise EQDBFileError or decode exactly as the reference
 * decoder does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ReferenceCoder.h"
#include "platform/MemoryStream.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"

namespace qdb {
namespace {

using Bytes = std::vector<uint8_t>;
using platform::MemoryStream;

// The write leaves the position behind the last byte, so a test that expands from the stream has
// to set the position first.
void Fill(MemoryStream& stream, const Bytes& bytes) {
  stream.Clear();
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

Bytes Contents(MemoryStream& stream) {
  return Bytes(stream.Data(), stream.Data() + stream.Size());
}

// The destination starts empty, so the returned count must equal its whole size.
Bytes CompressToBytes(const Bytes& input) {
  MemoryStream source, dest;
  Fill(source, input);
  const int64_t written = CompressStream(source, dest);
  EXPECT_EQ(written, dest.Size());
  return Contents(dest);
}

Bytes ExpandFromBytes(const Bytes& stored) {
  MemoryStream source, dest;
  Fill(source, stored);
  source.SetPosition(0);
  ExpandStream(source, dest, static_cast<int64_t>(stored.size()));
  return Contents(dest);
}

TEST(CompressStream, WritesTheStoredFormOfTheExamples) {
  EXPECT_TRUE(CompressToBytes({}).empty());
  // The block is seven bytes long, so the record begins with 07 00 and takes nine bytes in all.
  EXPECT_EQ(CompressToBytes(Bytes(20, 'a')),
            (Bytes{0x07, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61}));

  // One byte more than a full block forces a second record. Both are stored: (2 + 32769) + (2 + 2)
  // = 32775 bytes, and the first length, 32769 or 0x8001, is written as 01 80.
  Bytes incompressible(kCompressionBlockSize + 1);
  std::mt19937 random(5);
  for (auto& byte : incompressible) byte = static_cast<uint8_t>(random());
  const Bytes stored = CompressToBytes(incompressible);
  ASSERT_EQ(stored.size(), 32775u);
  EXPECT_EQ(stored[0], 0x01);
  EXPECT_EQ(stored[1], 0x80);
  EXPECT_EQ(stored[2], kStoredBlock);
  EXPECT_EQ(Bytes(stored.end() - 4, stored.end()),
            (Bytes{0x02, 0x00, kStoredBlock, incompressible.back()}));
  EXPECT_EQ(ExpandFromBytes(stored), incompressible);
}

TEST(CompressStream, ReadsFromTheStartAndWritesAtTheDestinationsPosition) {
  MemoryStream source, dest;
  Fill(source, Bytes(20, 'a'));
  // Position 7 must make no difference: the source is still read from byte 0. The destination does
  // count from its position, so the nine new bytes follow "head" and end at 13.
  source.SetPosition(7);
  Fill(dest, {'h', 'e', 'a', 'd'});
  EXPECT_EQ(CompressStream(source, dest), 9);
  EXPECT_EQ(source.Position(), 20);
  EXPECT_EQ(dest.Position(), 13);
  EXPECT_EQ(Contents(dest),
            (Bytes{'h', 'e', 'a', 'd', 0x07, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61}));
}

TEST(ExpandStream, WritesFromTheStartWithoutShorteningTheDestination) {
  MemoryStream source, dest;
  // The bytes 0xEE and 0xDD stand for neighbouring items. Reading starts at position 1 and must
  // stop after nine bytes, at 10.
  Fill(source, {0xEE, 0x07, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61, 0xDD});
  source.SetPosition(1);
  Fill(dest, Bytes(30, 'z'));
  ExpandStream(source, dest, 9);
  Bytes expected(20, 'a');
  expected.resize(30, 'z');
  EXPECT_EQ(Contents(dest), expected);
  EXPECT_EQ(dest.Position(), 0);
  EXPECT_EQ(source.Position(), 10);  // the next item's bytes are left unread

  // An empty item reads and writes nothing.
  ExpandStream(source, dest, 0);
  EXPECT_EQ(Contents(dest), expected);
  EXPECT_EQ(source.Position(), 10);
}

// Inputs of 0 to 200,000 bytes of several kinds.
Bytes MakeInput(std::mt19937& random, int kind, size_t size) {
  // The generator belongs to the caller and moves on with each input, so adding or reordering
  // calls changes the inputs that come after.
  Bytes input(size);
  static const std::string kWords[] = {"mail ",    "the ",    "Subject: ", "message ", "\r\n",
                                       "Torvane ", "folder ", "of ",       "a ",       "reply "};
  size_t k = 0;
  while (k < size) {
    switch (kind) {
      case 0:  // incompressible
        input[k++] = static_cast<uint8_t>(random());
        break;
      case 1: {  // runs of every length, some long
        // A quarter of the runs may reach 8999 bytes, beyond the 4095 that one run item can hold.
        // A length of 0 adds nothing and the outer loop simply draws again.
        const size_t length = random() % 4 == 0 ? random() % 9000 : random() % 40;
        const uint8_t value = static_cast<uint8_t>(random() % 3);
        for (size_t j = 0; j < length && k < size; ++j) input[k++] = value;
        break;
      }
      case 2: {  // words
        for (char c : kWords[random() % 10]) {
          // The last word is cut off where the input is full.
          if (k < size) input[k++] = static_cast<uint8_t>(c);
        }
        break;
      }
      default: {  // a repeated pattern with sparse changes
        input[k] = static_cast<uint8_t>(random() % 50 == 0 ? random() : k % 37);
        ++k;
        break;
      }
    }
  }
  return input;
}

// Splits stored bytes into block records, checking every length field.
std::vector<Bytes> Records(const Bytes& stored) {
  // The length field does not count its own two bytes, so each step advances by 2 + length.
  std::vector<Bytes> blocks;
  size_t at = 0;
  while (at < stored.size()) {
    EXPECT_LE(at + 2, stored.size());
    const size_t length = stored[at] | stored[at + 1] << 8;
    EXPECT_LE(at + 2 + length, stored.size());
    blocks.emplace_back(stored.begin() + at + 2, stored.begin() + at + 2 + length);
    at += 2 + length;
  }
  return blocks;
}

TEST(CompressStream, RoundTripsAndMatchesThePlainCodingBlockByBlock) {
  std::mt19937 random(31337);
  // The sizes around 32768 and 65536 test the step from one block to the next, and size 0 must
  // give no record at all.
  std::vector<size_t> sizes{0, 1, 2, 3, 17, 32767, 32768, 32769, 65536, 65537, 200000};
  for (int k = 0; k < 30; ++k) sizes.push_back(random() % 200001);
  for (const size_t size : sizes) {
    for (int kind = 0; kind < 4; ++kind) {
      const Bytes input = MakeInput(random, kind, size);
      const Bytes stored = CompressToBytes(input);
      ASSERT_EQ(ExpandFromBytes(stored), input) << "kind " << kind << ", size " << size;

      const std::vector<Bytes> blocks = Records(stored);
      // Rounds up: 32768 bytes make one block, 32769 make two and 0 make none.
      ASSERT_EQ(blocks.size(), (size + kCompressionBlockSize - 1) / kCompressionBlockSize);
      for (size_t b = 0; b < blocks.size(); ++b) {
        const auto first = input.begin() + static_cast<ptrdiff_t>(b * kCompressionBlockSize);
        const Bytes slice(first,
                          first + std::min<ptrdiff_t>(kCompressionBlockSize, input.end() - first));
        // The reference sees only this slice, so equality also shows that no match reaches back
        // into an earlier block.
        ASSERT_EQ(blocks[b], testing::ReferenceCompressBlock(slice))
            << "kind " << kind << ", size " << size << ", block " << b;
        ASSERT_LE(blocks[b].size(), slice.size() + 1);
      }
    }
  }
}

// A stream that is not a memory stream and moves at most 7 bytes per call,
// as a file stream may near the end of its buffer.
class TrickleStream final : public platform::Stream {
 public:
  explicit TrickleStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Only reads are cut short; Write takes the whole count. At or behind the end the remaining
    // count is zero or negative, and the read returns 0.
    const int64_t n =
        std::min<int64_t>({count, 7, static_cast<int64_t>(bytes_.size()) - position_});
    if (n <= 0) return 0;
    std::copy_n(bytes_.begin() + position_, n, static_cast<uint8_t*>(buffer));
    position_ += n;
    return n;
  }
  int64_t Write(const void* buffer, int64_t count) override {
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Bytes already present are overwritten and further ones appended, so a destination longer
    // than the output keeps its tail.
    for (int64_t k = 0; k < count; ++k, ++position_) {
      if (position_ < static_cast<int64_t>(bytes_.size())) {
        bytes_[static_cast<size_t>(position_)] = p[k];
      } else {
        bytes_.push_back(p[k]);
      }
    }
    return count;
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    const int64_t base = origin == platform::SeekOrigin::Begin ? 0
                         : origin == platform::SeekOrigin::Current
                             ? position_
                             : static_cast<int64_t>(bytes_.size());
    // A seek to before the start stops at 0; one beyond the end is allowed, and reads there return
    // nothing.
    position_ = std::max<int64_t>(0, base + offset);
    return position_;
  }
  void SetSize(int64_t size) override { bytes_.resize(static_cast<size_t>(size)); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int64_t position_ = 0;
};

// Memory streams are coded in place; other streams go through the work areas
// with short reads. Both give the same bytes.
TEST(CompressStream, CodesOtherStreamsAsItCodesMemoryStreams) {
  std::mt19937 random(4242);
  // The sizes cover a single byte, one full block, and three blocks with a short last one (70001 -
  // 65536 = 4465).
  for (const size_t size : {size_t{1}, size_t{32768}, size_t{70001}}) {
    for (int kind = 0; kind < 4; ++kind) {
      const Bytes input = MakeInput(random, kind, size);
      const Bytes stored = CompressToBytes(input);

      TrickleStream source(input), dest;
      EXPECT_EQ(CompressStream(source, dest), static_cast<int64_t>(stored.size()));
      EXPECT_EQ(dest.bytes(), stored) << "kind " << kind << ", size " << size;
      EXPECT_EQ(source.Position(), static_cast<int64_t>(size));

      // The destination starts with five bytes more than the item, and these must still be 'q'
      // afterwards.
      TrickleStream packed(stored), expanded(Bytes(size + 5, 'q'));
      ExpandStream(packed, expanded, static_cast<int64_t>(stored.size()));
      Bytes expected = input;
      expected.resize(size + 5, 'q');
      EXPECT_EQ(expanded.bytes(), expected) << "kind " << kind << ", size " << size;
      EXPECT_EQ(expanded.Position(), 0);
    }
  }
}

// Expanding in place into a memory stream that already holds a longer item
// must leave every byte after the expanded ones as it was, whatever the blocks.
TEST(ExpandStream, KeepsTheDestinationsTailAfterAManyBlockItem) {
  std::mt19937 random(606);
  for (int kind = 0; kind < 4; ++kind) {
    // These sizes expand from one, two and three blocks. The old content is 3000 bytes longer and
    // random, so a stray write into the tail is very likely to show.
    for (const size_t size : {size_t{40}, size_t{33000}, size_t{65536 + 100}}) {
      const Bytes input = MakeInput(random, kind, size);
      const Bytes stored = CompressToBytes(input);
      MemoryStream source, dest;
      Fill(source, stored);
      source.SetPosition(0);
      Bytes old(size + 3000);
      for (uint8_t& b : old) b = static_cast<uint8_t>(random());
      Fill(dest, old);
      // The expansion must ignore this position, write from byte 0 and leave the position at 0.
      dest.SetPosition(17);
      ExpandStream(source, dest, static_cast<int64_t>(stored.size()));
      Bytes expected = input;
      expected.insert(expected.end(), old.begin() + static_cast<ptrdiff_t>(size), old.end());
      EXPECT_EQ(Contents(dest), expected) << "kind " << kind << ", size " << size;
      EXPECT_EQ(dest.Position(), 0);
      EXPECT_EQ(source.Position(), static_cast<int64_t>(stored.size()));
    }
  }
}

// The stored size is kept apart from the source bytes, so a case can end the item before the
// source ends, or the source before the item.
struct DamagedRecord {
  const char* name;
  Bytes source;
  int64_t storedSize;
};

class ExpandStreamDamage : public ::testing::TestWithParam<DamagedRecord> {};

TEST_P(ExpandStreamDamage, RaisesInsteadOfReadingBeyondTheItem) {
  MemoryStream source, dest;
  Fill(source, GetParam().source);
  source.SetPosition(0);
  EXPECT_THROW(ExpandStream(source, dest, GetParam().storedSize), EQDBFileError);
}

const Bytes kTwentyA{0x07, 0x00, 0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 0x61};

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A stored size of 18 promises a second record that is not there, and 8 ends one byte before the 2
// + 7 that the record needs. The length 0x8002 is 32770, one more than a full stored block with
// its marker. In the last case the second record has a valid length, but its block announces a run
// or copy and holds only one byte of it.
INSTANTIATE_TEST_SUITE_P(
    Records, ExpandStreamDamage,
    ::testing::Values(DamagedRecord{"LengthFieldCutShortBySource", {0x07}, 9},
                      DamagedRecord{"BlockCutShortBySource",
                                    Bytes(kTwentyA.begin(), kTwentyA.end() - 1), 9},
                      DamagedRecord{"SourceEndsBeforeTheNextRecord", kTwentyA, 18},
                      DamagedRecord{"LengthFieldBeyondTheItem", kTwentyA, 1},
                      DamagedRecord{"BlockBeyondTheItem", kTwentyA, 8},
                      DamagedRecord{"BlockLongerThanAnyEncoderWrites",
                                    Concat({0x02, 0x80}, Bytes(32770, 0x80)), 32772},
                      DamagedRecord{"NegativeStoredSize", kTwentyA, -9},
                      DamagedRecord{"DamagedSecondBlock",
                                    Concat(kTwentyA, {0x04, 0x00, 0x40, 0x80, 0x00, 0x00}), 15}),
    [](const auto& info) { return std::string(info.param.name); });

// Every truncation and many single-byte changes of a real item: each either
// raises EQDBFileError or decodes exactly as the plain decoder does.
TEST(ExpandStream, SurvivesEveryDamageOfARealItem) {
  std::mt19937 random(77);
  Bytes input = MakeInput(random, 2, 40000);
  const Bytes runs = MakeInput(random, 1, 30000);
  input.insert(input.end(), runs.begin(), runs.end());
  const Bytes stored = CompressToBytes(input);

  // The first 64 cuts go byte by byte, then the steps widen as the cut grows. The full stored size
  // is passed each time, so the source always ends too early.
  for (size_t cut = 0; cut < stored.size(); cut += 1 + cut / 64) {
    MemoryStream source, dest;
    Fill(source, Bytes(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(cut)));
    source.SetPosition(0);
    EXPECT_THROW(ExpandStream(source, dest, static_cast<int64_t>(stored.size())), EQDBFileError)
        << cut;
  }

  for (int round = 0; round < 400; ++round) {
    Bytes damaged = stored;
    // The first 64 rounds each hit one of the leading bytes, among them the first length field and
    // block marker; later rounds pick a place at random.
    const size_t at = round < 64 ? static_cast<size_t>(round) : random() % stored.size();
    // The mask is between 1 and 255, never 0, so the byte really changes.
    damaged[at] ^= static_cast<uint8_t>(1 + random() % 255);
    // Decode block by block with the plain decoder to know the right outcome.
    std::optional<Bytes> expected = Bytes{};
    size_t pos = 0;
    while (expected && pos < damaged.size()) {
      const size_t length = damaged[pos] | damaged[pos + 1] << 8;
      // The limit is a full block plus its marker byte, 32769; a longer record counts as damage
      // even if all its bytes are present.
      if (pos + 2 + length > damaged.size() || length > kCompressionBlockSize + 1) {
        expected.reset();
        break;
      }
      const auto block = testing::ReferenceExpandBlock(
          Bytes(damaged.begin() + pos + 2, damaged.begin() + pos + 2 + length));
      if (!block) {
        expected.reset();
        break;
      }
      expected->insert(expected->end(), block->begin(), block->end());
      pos += 2 + length;
    }
    MemoryStream source, dest;
    Fill(source, damaged);
    source.SetPosition(0);
    // Damage may go unnoticed, for instance when it only turns one literal into another, and then
    // the output must match the reference.
    if (expected) {
      ExpandStream(source, dest, static_cast<int64_t>(damaged.size()));
      ASSERT_EQ(Contents(dest), *expected) << at;
    } else {
      ASSERT_THROW(ExpandStream(source, dest, static_cast<int64_t>(damaged.size())), EQDBFileError)
          << at;
    }
  }
}

}  // namespace
}  // namespace qdb
