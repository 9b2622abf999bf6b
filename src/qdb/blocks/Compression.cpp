#include "qdb/blocks/Compression.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/MemoryStream.h"
#include "qdb/QDBErrors.h"

namespace qdb {

namespace {

// The word-wide comparisons below find the first differing byte from the low end.
static_assert(std::endian::native == std::endian::little);

constexpr int kMaxOffset = 4095;
constexpr int kMinCopy = 3;
constexpr int kMaxCopy = 18;
constexpr int kMinRun = 16;
constexpr int kMaxRun = 4095;
constexpr int kItemsPerGroup = 16;
// Copies among a group's 16 items from which the next group is encoded without
// branches (see CompressBlock).
constexpr int kAlternatingCopies = 7;
// A stored block of a full input block: the marker byte and 32768 bytes.
constexpr int kLargestBlock = kCompressionBlockSize + 1;
constexpr uint64_t kByteLanes = 0x0101010101010101ull;
constexpr int16_t kFarBack = INT16_MIN;

constexpr char kNoMemory[] = "Insufficient memory to compress or expand";
constexpr char kDamaged[] = "The compressed data of an item is damaged";
constexpr char kTooLarge[] = "An item expands beyond what its reader allows";

inline uint64_t Load64(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

inline void Store64(uint8_t* p, uint64_t value) {
  std::memcpy(p, &value, sizeof value);
}

// Copies 16 bytes in one move where the machine has one: a later load of a few
// of them is then served from a single pending store.
inline void Copy16(uint8_t* to, const uint8_t* from) {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
#else
  std::memcpy(to, from, 16);
#endif
}

inline uint32_t HashOf(const uint8_t* p) {
  const uint32_t key = ((((uint32_t{p[0]} << 4) ^ p[1]) << 4) ^ p[2]);
  return ((key * 40543u) >> 4) & (kCompressionHashSize - 1);
}

// Number of leading bytes on which a and b agree, at most `limit`; reads no
// byte at or beyond a + limit or b + limit.
inline int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
  int length = 0;
  while (length + 8 <= limit) {
    const uint64_t difference = Load64(a + length) ^ Load64(b + length);
    if (difference != 0) return length + (std::countr_zero(difference) >> 3);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// Length of the run of bytes equal to p[0], when it reaches kMinRun; 0 when it
// is shorter. `limit` (at most kMaxRun) bytes from p may be read.
inline int RunLength(const uint8_t* p, int limit) {
  if (limit < kMinRun) return 0;
  const uint64_t pattern = p[0] * kByteLanes;
  if (Load64(p) != pattern || Load64(p + 8) != pattern) return 0;
  int length = kMinRun;
  while (length + 8 <= limit) {
    const uint64_t difference = Load64(p + length) ^ pattern;
    if (difference != 0) return length + (std::countr_zero(difference) >> 3);
    length += 8;
  }
  while (length < limit && p[length] == p[0]) ++length;
  return length;
}

constexpr int kHashBatch = 8;
// A ring of hashes ahead of the encoder's position; a power of two that holds a
// group's reach.
constexpr int kHashRing = 512;

// Hashes of the kHashBatch positions from p; reads 16 bytes from p.
inline void HashBatch(const uint8_t* p, uint16_t* hashes) {
#if defined(__SSE2__)
  // The hash keeps bits 4 to 15 of the product, so 16-bit lanes suffice.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i zero = _mm_setzero_si128();
  const __m128i b0 = _mm_unpacklo_epi8(bytes, zero);
  const __m128i b1 = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 1), zero);
  const __m128i b2 = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 2), zero);
  const __m128i key =
      _mm_xor_si128(_mm_xor_si128(_mm_slli_epi16(b0, 8), _mm_slli_epi16(b1, 4)), b2);
  const __m128i product = _mm_mullo_epi16(key, _mm_set1_epi16(static_cast<short>(40543)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(hashes), _mm_srli_epi16(product, 4));
#else
  for (int k = 0; k < kHashBatch; ++k) hashes[k] = static_cast<uint16_t>(HashOf(p + k));
#endif
}

// The control word at p with the bit of the group's item k at bit k: the word
// is stored with the first item in its top bit.
inline uint32_t ControlBits(const uint8_t* p) {
  static constexpr auto kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((value >> bit & 1) != 0) table[value] |= static_cast<uint8_t>(0x80 >> bit);
      }
    }
    return table;
  }();
  return uint32_t{kReversed[p[0]]} | uint32_t{kReversed[p[1]]} << 8;
}

[[noreturn]] void RaiseDamaged() {
  throw EQDBFileError(kDamaged);
}

[[noreturn]] void RaiseTooLarge() {
  throw EQDBItemTooLarge(kTooLarge);
}

// Reads up to `count` bytes, as many as the stream holds.
int64_t ReadFully(platform::Stream& source, uint8_t* buffer, int64_t count) {
  int64_t got = 0;
  while (got < count) {
    const int64_t n = source.Read(buffer + got, count - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

struct TCompressionWork {
  uint8_t Input[kCompressionBlockSize];
  // Two bytes for the block length ahead of the block, so a record is one write.
  uint8_t Record[2 + kCompressionBlockSize + kCompressionSlack];
  int16_t Table[kCompressionHashSize];
};

struct TExpansionWork {
  uint8_t Block[kLargestBlock];
  uint8_t Output[kCompressionBlockSize];
};

// Writes a run item of `run` bytes equal to `byte`; returns its size.
inline int WriteRun(uint8_t* out, int run, uint8_t byte) {
  const int stored = run - kMinRun;
  out[0] = 0;
  out[1] = static_cast<uint8_t>(stored >> 8);
  out[2] = static_cast<uint8_t>(stored);
  out[3] = byte;
  return 4;
}

// Writes a copy item; returns its size.
inline int WriteCopy(uint8_t* out, int offset, int length) {
  const uint32_t value =
      static_cast<uint32_t>(offset) << 4 | static_cast<uint32_t>(length - kMinCopy);
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
  return 2;
}

// Where the encoder stands inside a group.
struct GroupState {
  int Position;
  int Written;
  uint32_t Bits;
  int Items;
};

// Length of the copy from `there` when its first three bytes agree with
// `here`: `difference` is the xor of their first words. Reads 18 bytes of each.
inline int CopyLength(const uint8_t* here, const uint8_t* there, uint64_t difference) {
  uint16_t tail16;
  uint16_t there16;
  std::memcpy(&tail16, here + 16, 2);
  std::memcpy(&there16, there + 16, 2);
  // Without branches: a count of 8 means "all agree, look further".
  const int first = std::countr_zero(difference) >> 3;
  const int second = std::countr_zero(Load64(here + 8) ^ Load64(there + 8)) >> 3;
  const int third = std::countr_zero(uint32_t{tail16} ^ there16 ^ 0x10000u) >> 3;
  return first + (first == 8 ? second + (second == 8 ? third : 0) : 0);
}

// Encodes items until the group holds 16 or a run has been written, without
// bounds checks: the caller guarantees a whole group of input and output room
// and the hashes of every position the group can reach. kWithoutBranch picks
// between literal and copy by arithmetic instead of a conditional jump.
template <bool kWithoutBranch>
inline void EncodeGroup(const uint8_t* input, int n, int inputLimit, const uint16_t* hashes,
                        int16_t* table, uint8_t* output, GroupState& state) {
  int i = state.Position;
  int w = state.Written;
  uint32_t bits = state.Bits;
  int items = state.Items;
  while (items < kItemsPerGroup) {
    ++items;
    const uint8_t* here = input + i;
    const uint64_t word = Load64(here);

    // Eight equal bytes are needed before a run is worth measuring.
    if (std::rotl(word, 8) == word) [[unlikely]] {
      const int run = RunLength(here, std::min(kMaxRun, n - i));
      if (run != 0) {
        w += WriteRun(output + w, run, here[0]);
        i += run;
        bits = bits * 2 + 1;
        // The rest of the group may lie too close to the end, or beyond the hashes.
        if (i > inputLimit || items < kItemsPerGroup) break;
        continue;
      }
    }

    const uint32_t hash = hashes[i & (kHashRing - 1)];
    const int previous = table[hash];
    table[hash] = static_cast<int16_t>(i);
    // An empty entry (kFarBack) is masked to position 0, which is readable; its
    // distance still rules the copy out.
    const uint8_t* there = input + (previous & 0x7FFF);
    const uint64_t difference = word ^ Load64(there);
    const bool near = i - previous <= kMaxOffset;
    const bool agree = (difference & 0xFFFFFF) == 0;
    if constexpr (kWithoutBranch) {
      const int length = CopyLength(here, there, difference);
      const uint32_t copy = near & agree;
      const uint32_t choose = 0u - copy;
      const uint32_t value = static_cast<uint32_t>(i - previous) << 4 | (length - kMinCopy);
      // The copy item big-endian, or the literal and a byte the next item overwrites.
      const uint32_t item =
          (((value >> 8) | (value << 8)) & choose) | (static_cast<uint8_t>(word) & ~choose);
      const auto item16 = static_cast<uint16_t>(item);
      std::memcpy(output + w, &item16, 2);
      w += 1 + static_cast<int>(copy);
      i += 1 + ((length - 1) & static_cast<int>(choose));
      bits = bits * 2 + copy;
    } else if (near & agree) {
      const int length = CopyLength(here, there, difference);
      w += WriteCopy(output + w, i - previous, length);
      i += length;
      bits = bits * 2 + 1;
    } else {
      output[w++] = static_cast<uint8_t>(word);
      ++i;
      bits *= 2;
    }
  }
  state = GroupState{i, w, bits, items};
}

// Runs up to `steps` steps of ExpandBlock's unchecked loop, whose bounds the
// caller has checked for all of them; a run ends them early. Copies are checked
// for reaching before the output only while kCheckReach: from kMaxOffset bytes
// of output on, no copy can.
template <bool kCheckReach>
inline void ExpandSteps(const uint8_t*& in, uint8_t*& out, uint32_t& copies, uint32_t& next,
                        ptrdiff_t steps, uint8_t* output, uint8_t* outEnd) {
  while (steps-- > 0) {
    if (copies == 0) {
      // Only literals are left in the group; the next group follows them.
      const uint32_t literals = kItemsPerGroup - next;
      Copy16(out, in);
      in += literals;
      out += literals;
      copies = ControlBits(in);
      in += 2;
      next = 0;
      continue;
    }
    // Unsigned, so that pointers advance without a sign extension.
    const uint32_t item = __builtin_ctz(copies);
    copies &= copies - 1;
    const uint32_t literals = item - next;
    next = item + 1;
    Copy16(out, in);
    in += literals;
    out += literals;

    const uint64_t high = in[0];
    const uint64_t low = in[1];
    const uint64_t offset = high << 4 | low >> 4;
    if (offset != 0) [[likely]] {
      if (kCheckReach && offset > static_cast<uint64_t>(out - output)) RaiseDamaged();
      const uint8_t* from = out - offset;
      // Each piece reads only bytes that the pieces before it have written,
      // so the piece may be as wide as the offset.
      if (offset >= 8) [[likely]] {
        Store64(out, Load64(from));
        Store64(out + 8, Load64(from + 8));
        Store64(out + 16, Load64(from + 16));
      } else if (offset == 4) {
        // Repeated 4-byte values, as pixels are: one load, the rest from a register.
        uint32_t value;
        std::memcpy(&value, from, 4);
        const uint64_t lanes = value * 0x0000000100000001ull;
        Store64(out, lanes);
        Store64(out + 8, lanes);
        Store64(out + 16, lanes);
      } else if (offset >= 4) {
        for (int k = 0; k < 20; k += 4) std::memcpy(out + k, from + k, 4);
      } else if (offset == 1) {
        const uint64_t lanes = from[0] * kByteLanes;
        Store64(out, lanes);
        Store64(out + 8, lanes);
        Store64(out + 16, lanes);
      } else {
        for (int k = 0; k < 18; k += 2) std::memcpy(out + k, from + k, 2);
      }
      out += (low & 15) + kMinCopy;
      in += 2;
    } else {
      const int count = static_cast<int>((low << 8 | in[2]) + kMinRun);
      if (count > outEnd - out) RaiseDamaged();
      std::memset(out, in[3], static_cast<size_t>(count));
      out += count;
      in += 4;
      // A run may fill the output far beyond a step's bound.
      steps = 0;
    }
  }
}

}  // namespace

bool FindMatch(const uint8_t* input, int position, int n, int16_t* table, TMatch& match) {
  if (position > n - kMinCopy) return false;
  const uint32_t hash = HashOf(input + position);
  const int previous = table[hash];
  table[hash] = static_cast<int16_t>(position);
  if (previous < 0 || previous >= position || position - previous > kMaxOffset) return false;
  const int length =
      CommonLength(input + position, input + previous, std::min(kMaxCopy, n - position));
  if (length < kMinCopy) return false;
  match.Offset = position - previous;
  match.Length = length;
  return true;
}

uint16_t CompressBlock(const uint8_t* input, int n, uint8_t* output, int16_t* table) {
  // Empty entries hold a position so far back that no copy can use it, which
  // spares the inner loop a separate test for them.
  std::fill_n(table, kCompressionHashSize, kFarBack);
  output[0] = kEncodedBlock;
  int control = 1;
  int w = 3;
  uint32_t bits = 0;
  int items = 0;
  int i = 0;

  // Whole groups of 16 items run without bounds checks while they cannot reach
  // the end of the input or push the output past n: a group writes at most a
  // control word and 16 runs, and reads at most 16 copies and a word beyond.
  constexpr int kGroupOutput = 2 + kItemsPerGroup * 4;
  constexpr int kGroupInput = kItemsPerGroup * kMaxCopy + 16;
  // Positions a group without runs can look up, rounded up to whole hash batches.
  constexpr int kGroupReach = (kItemsPerGroup - 1) * kMaxCopy + kHashBatch;
  const int inputLimit = n - kGroupInput;
  const int outputLimit = n - kGroupOutput;
  uint16_t hashes[kHashRing];
  int hashed = 0;
  while (i <= inputLimit && w <= outputLimit) {
    if (items == kItemsPerGroup) {
      output[control] = static_cast<uint8_t>(bits >> 8);
      output[control + 1] = static_cast<uint8_t>(bits);
      control = w;
      w += 2;
      items = 0;
    }
    // The hashes of the positions this group can reach, computed in batches ahead of use.
    if (hashed < i) hashed = i & ~(kHashBatch - 1);
    while (hashed < i + kGroupReach) {
      HashBatch(input + hashed, hashes + (hashed & (kHashRing - 1)));
      hashed += kHashBatch;
    }
    // Where copies alternate with literals, as in text, the branch between them
    // mispredicts often, so such groups choose each item by arithmetic; where
    // they are rare or follow a pattern the branch predicts well and is
    // cheaper than the longer chain of dependent loads the arithmetic waits on.
    // The previous group tells which kind of data this is.
    const bool alternating = std::popcount(bits & 0xFFFF) >= kAlternatingCopies;
    GroupState group{i, w, bits, items};
    if (alternating) {
      EncodeGroup<true>(input, n, inputLimit, hashes, table, output, group);
    } else {
      EncodeGroup<false>(input, n, inputLimit, hashes, table, output, group);
    }
    i = group.Position;
    w = group.Written;
    bits = group.Bits;
    items = group.Items;
  }

  // The last bytes, where lengths are cut short by the end of the input.
  while (i < n && w <= n) {
    if (items == kItemsPerGroup) {
      output[control] = static_cast<uint8_t>(bits >> 8);
      output[control + 1] = static_cast<uint8_t>(bits);
      control = w;
      w += 2;
      items = 0;
    }
    ++items;
    const uint8_t* here = input + i;
    const int left = n - i;

    const int run = RunLength(here, std::min(kMaxRun, left));
    if (run != 0) {
      w += WriteRun(output + w, run, here[0]);
      i += run;
      bits = bits * 2 + 1;
      continue;
    }

    if (left >= kMinCopy) {
      const uint32_t hash = HashOf(here);
      const int previous = table[hash];
      table[hash] = static_cast<int16_t>(i);
      if (i - previous <= kMaxOffset) {
        const int length = CommonLength(here, input + previous, std::min(kMaxCopy, left));
        if (length >= kMinCopy) {
          w += WriteCopy(output + w, i - previous, length);
          i += length;
          bits = bits * 2 + 1;
          continue;
        }
      }
    }

    output[w++] = here[0];
    ++i;
    bits *= 2;
  }
  bits = (bits << (kItemsPerGroup - items)) & 0xFFFF;
  output[control] = static_cast<uint8_t>(bits >> 8);
  output[control + 1] = static_cast<uint8_t>(bits);
  if (w <= n) return static_cast<uint16_t>(w);

  output[0] = kStoredBlock;
  std::memcpy(output + 1, input, static_cast<size_t>(n));
  return static_cast<uint16_t>(n + 1);
}

uint16_t ExpandBlock(const uint8_t* block, int length, uint8_t* output) {
  constexpr int kCapacity = kCompressionBlockSize;
  if (length < 2) return 0;
  if (block[0] == kStoredBlock) {
    if (length - 1 > kCapacity) RaiseDamaged();
    std::memcpy(output, block + 1, static_cast<size_t>(length - 1));
    return static_cast<uint16_t>(length - 1);
  }
  if (length < 3) RaiseDamaged();

  const uint8_t* in = block + 3;
  const uint8_t* const inEnd = block + length;
  uint8_t* out = output;
  uint8_t* const outEnd = output + kCapacity;
  // The control bits with item k of the group at bit k, and the group's first
  // unread item. Finding the next copy then clears the lowest set bit, a short
  // chain of dependent steps, where shifting a word from the top would wait on
  // a count of leading zeros at every item.
  uint32_t copies = ControlBits(block + 1);
  uint32_t next = 0;

  // Each step below is a stretch of literals and the copy or run after it. It
  // reads at most 2 + 16 + 4 block bytes and writes at most 16 + 24 output
  // bytes before the checks of a run, so while that much room is left it
  // needs no other bounds checks. Words are written up to 21 bytes past the
  // end of what a step produces; the 32 block bytes kept in reserve produce
  // more than that after it, so no byte beyond the block's output is touched
  // and the caller may expand in place in front of bytes it keeps.
  if (length >= 22 + 32) {
    const uint8_t* const inFastEnd = inEnd - (22 + 32);
    uint8_t* const outFastEnd = outEnd - 40;
    // Steps in batches: no step reads more than 22 block bytes or writes more
    // than 40 output bytes, so the room left at the start of a batch tells how
    // many steps may follow without checks. A run ends its batch.
    for (;;) {
      const ptrdiff_t inRoom = inFastEnd - in;
      const ptrdiff_t outRoom = outFastEnd - out;
      if (inRoom < 0 || outRoom < 0) break;
      ptrdiff_t steps = 1 + std::min(inRoom / 22, outRoom / 40);
      if (out - output >= kMaxOffset) {
        ExpandSteps<false>(in, out, copies, next, steps, output, outEnd);
      } else {
        // Checked steps only until the output is long enough; then again unchecked.
        ExpandSteps<true>(in, out, copies, next, std::min<ptrdiff_t>(steps, 64), output, outEnd);
      }
    }
  }

  // Near the end of the block or of the output, item by item with every check.
  while (in < inEnd) {
    if (next == kItemsPerGroup) {
      // A control word is followed by at least one item, or the block is damaged.
      if (inEnd - in < 3) RaiseDamaged();
      copies = ControlBits(in);
      in += 2;
      next = 0;
    }
    const bool copy = (copies >> next & 1) != 0;
    ++next;

    if (!copy) {
      if (out >= outEnd) RaiseDamaged();
      *out++ = *in++;
      continue;
    }

    if (inEnd - in < 2) RaiseDamaged();
    const uint32_t high = in[0];
    const uint32_t low = in[1];
    const uint32_t offset = high << 4 | low >> 4;
    if (offset == 0) {
      if (inEnd - in < 4) RaiseDamaged();
      const int count = static_cast<int>((low << 8 | in[2]) + kMinRun);
      if (count > outEnd - out) RaiseDamaged();
      std::memset(out, in[3], static_cast<size_t>(count));
      out += count;
      in += 4;
    } else {
      const int count = static_cast<int>(low & 15) + kMinCopy;
      if (offset > static_cast<uint32_t>(out - output) || count > outEnd - out) RaiseDamaged();
      const uint8_t* from = out - offset;
      for (int k = 0; k < count; ++k) out[k] = from[k];
      out += count;
      in += 2;
    }
  }
  return static_cast<uint16_t>(out - output);
}

int64_t CompressStream(platform::Stream& source, platform::Stream& dest) {
  std::unique_ptr<TCompressionWork> work(new (std::nothrow) TCompressionWork);
  if (work == nullptr) throw EQDBNoCompress(kNoMemory);
  source.SetPosition(0);
  // A memory stream's bytes are encoded where they stand instead of being read.
  auto* memory = dynamic_cast<platform::MemoryStream*>(&source);
  int64_t total = 0;
  for (;;) {
    const uint8_t* input = work->Input;
    int n = 0;
    if (memory != nullptr) {
      const int64_t position = memory->Position();
      n = static_cast<int>(
          std::clamp<int64_t>(memory->Size() - position, 0, kCompressionBlockSize));
      input = memory->Data() + position;
      memory->Seek(n, platform::SeekOrigin::Current);
    } else {
      n = static_cast<int>(ReadFully(source, work->Input, kCompressionBlockSize));
    }
    if (n <= 0) break;
    const uint16_t length = CompressBlock(input, n, work->Record + 2, work->Table);
    work->Record[0] = static_cast<uint8_t>(length);
    work->Record[1] = static_cast<uint8_t>(length >> 8);
    dest.WriteBuffer(work->Record, 2 + length);
    total += 2 + length;
  }
  return total;
}

int64_t ExpandStream(platform::Stream& source, platform::Stream& dest, int64_t storedSize,
                     int64_t limit) {
  if (storedSize < 0) RaiseDamaged();
  std::unique_ptr<TExpansionWork> work(new (std::nothrow) TExpansionWork);
  if (work == nullptr) throw EQDBNoCompress(kNoMemory);
  dest.SetPosition(0);
  // Memory streams are read and written in place: blocks are expanded from the
  // source's bytes straight into the destination's, which ExpandBlock allows
  // as it writes nothing beyond the bytes it produces.
  auto* from = dynamic_cast<platform::MemoryStream*>(&source);
  auto* into = dynamic_cast<platform::MemoryStream*>(&dest);
  // Growing the destination would move the block being read from the same stream.
  if (&source == &dest) from = into = nullptr;
  int64_t consumed = 0;
  int64_t expanded = 0;
  while (consumed < storedSize) {
    // A record must lie wholly inside the item and be no longer than the encoder ever writes.
    uint8_t header[2];
    if (storedSize - consumed < 2 || ReadFully(source, header, 2) != 2) RaiseDamaged();
    consumed += 2;
    const int length = header[0] | header[1] << 8;
    if (length > kLargestBlock || storedSize - consumed < length) RaiseDamaged();
    const uint8_t* block = work->Block;
    if (from != nullptr) {
      const int64_t position = from->Position();
      if (from->Size() - position < length) RaiseDamaged();
      block = from->Data() + position;
      from->Seek(length, platform::SeekOrigin::Current);
    } else if (ReadFully(source, work->Block, length) != length) {
      RaiseDamaged();
    }
    consumed += length;
    if (into != nullptr) {
      const uint16_t produced = ExpandBlock(block, length, into->BeginWrite(kCompressionBlockSize));
      if (produced > limit - expanded) {
        into->EndWrite(0);
        RaiseTooLarge();
      }
      into->EndWrite(produced);
      expanded += produced;
    } else {
      const uint16_t produced = ExpandBlock(block, length, work->Output);
      if (produced > limit - expanded) RaiseTooLarge();
      dest.WriteBuffer(work->Output, produced);
      expanded += produced;
    }
  }
  dest.SetPosition(0);
  return expanded;
}

}  // namespace qdb
