/*
 * A plain encoder and decoder for single blocks, used as the yardstick for the tuned ones. Both
 * work item by item on growing vectors and share no state; the encoder's choices must match byte
 * for byte, so its hash, table updates and order of checks are part of the expected result.
 */
#include "ReferenceCoder.h"

#include <algorithm>

namespace qdb::testing {

std::vector<uint8_t> ReferenceCompressBlock(const std::vector<uint8_t>& input) {
  const int n = static_cast<int>(input.size());
  std::vector<int> table(4096, -1);
  std::vector<uint8_t> out{0x40, 0, 0};
  int control = 1;
  unsigned bits = 0;
  int items = 0;
  int i = 0;
  auto closeGroup = [&](unsigned value) {
    out[control] = static_cast<uint8_t>(value >> 8);
    out[control + 1] = static_cast<uint8_t>(value);
  };
  // Once the output is longer than the input, encoding cannot win, and the stored form below is
  // returned.
  while (i < n && static_cast<int>(out.size()) <= n) {
    if (items == 16) {
      closeGroup(bits & 0xFFFF);
      control = static_cast<int>(out.size());
      out.push_back(0);
      out.push_back(0);
      items = 0;
    }
    ++items;
    int run = 1;
    while (run < 4095 && i + run < n && input[i + run] == input[i]) ++run;
    if (run >= 16) {
      out.push_back(0);
      out.push_back(static_cast<uint8_t>((run - 16) >> 8));
      out.push_back(static_cast<uint8_t>(run - 16));
      out.push_back(input[i]);
      i += run;
      bits = bits * 2 + 1;
      continue;
    }
    if (i <= n - 3) {
      const unsigned h =
          (((((unsigned{input[i]} << 4) ^ input[i + 1]) << 4) ^ input[i + 2]) * 40543u >> 4) &
          0xFFF;
      const int p = table[h];
      // The position is recorded even when no copy follows, but positions inside a run or copy are
      // skipped.
      table[h] = i;
      if (p != -1 && i - p < 4096) {
        int m = 0;
        while (m < 18 && i + m < n && input[i + m] == input[p + m]) ++m;
        if (m >= 3) {
          // The upper twelve bits hold the offset and the lower four the length minus 3, hence the
          // cap of 18.
          const unsigned v = static_cast<unsigned>(i - p) * 16 + (m - 3);
          out.push_back(static_cast<uint8_t>(v >> 8));
          out.push_back(static_cast<uint8_t>(v));
          i += m;
          bits = bits * 2 + 1;
          continue;
        }
      }
    }
    out.push_back(input[i]);
    ++i;
    bits = bits * 2;
  }
  // Moves a partial group to the top of the word: four items with bits 0001 become 0x1000.
  closeGroup((bits << (16 - items)) & 0xFFFF);
  if (static_cast<int>(out.size()) <= n) return out;
  std::vector<uint8_t> stored{0x80};
  stored.insert(stored.end(), input.begin(), input.end());
  return stored;
}

// Returns nullopt for a damaged block; a block of fewer than two bytes is valid and empty.
std::optional<std::vector<uint8_t>> ReferenceExpandBlock(const std::vector<uint8_t>& b) {
  const size_t length = b.size();
  std::vector<uint8_t> out;
  if (length < 2) return out;
  if (b[0] == 0x80) {
    if (length - 1 > 32768) return std::nullopt;
    return std::vector<uint8_t>(b.begin() + 1, b.end());
  }
  if (length < 3) return std::nullopt;
  unsigned c = b[1] * 256u + b[2];
  int bits = 16;
  size_t r = 3;
  while (r < length) {
    if (bits == 0) {
      if (r + 1 >= length) return std::nullopt;
      c = b[r] * 256u + b[r + 1];
      r += 2;
      // The item this control word announces must be there.
      if (r >= length) return std::nullopt;
      bits = 16;
    }
    if ((c & 0x8000) == 0) {
      out.push_back(b[r]);
      r += 1;
    } else {
      if (r + 1 >= length) return std::nullopt;
      const size_t offset = b[r] * 16u + (b[r + 1] >> 4);
      if (offset == 0) {
        if (r + 3 >= length) return std::nullopt;
        const size_t count = b[r + 1] * 256u + b[r + 2] + 16;
        out.insert(out.end(), count, b[r + 3]);
        r += 4;
      } else {
        if (offset > out.size()) return std::nullopt;
        const int count = (b[r + 1] & 15) + 3;
        // The output grows with each byte, so an offset smaller than the count repeats bytes just
        // written.
        for (int k = 0; k < count; ++k) out.push_back(out[out.size() - offset]);
        r += 2;
      }
    }
    if (out.size() > 32768) return std::nullopt;
    c = (c << 1) & 0xFFFF;
    --bits;
  }
  return out;
}

}  // namespace qdb::testing
