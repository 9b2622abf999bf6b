// Compresses arbitrary bytes and expands them again: the result must be the
// input, every block record must hold one block of at most 32769 bytes, and
// the stored size must be what CompressStream reported. Input: one flag byte,
// then the bytes; with flag bit 0 set the bytes are repeated, with every
// repetition changed in one place, to 40000 bytes or more, so that items of
// several blocks and long-distance repeats are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/MemoryStream.h"
#include "qdb/blocks/Compression.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> input(data + 1, data + size);
  if ((data[0] & 1) != 0 && !input.empty()) {
    const size_t unit = input.size();
    for (size_t copy = 1; input.size() < 40000; ++copy) {
      input.insert(input.end(), data + 1, data + size);
      input[copy * unit + copy % unit] ^= static_cast<uint8_t>(copy);
    }
  }

  platform::MemoryStream original, stored, expanded;
  original.Write(input.data(), static_cast<int64_t>(input.size()));
  const int64_t storedSize = qdb::CompressStream(original, stored);
  Check(storedSize == stored.Size());
  Check(original.Position() == original.Size());

  const uint8_t* record = stored.Data();
  int64_t at = 0, blocks = 0;
  while (at < storedSize) {
    Check(at + 2 <= storedSize);
    const int length = record[at] | record[at + 1] << 8;
    Check(length >= 2 && length <= qdb::kCompressionBlockSize + 1);
    at += 2 + length;
    ++blocks;
  }
  Check(at == storedSize);
  Check(blocks == static_cast<int64_t>((input.size() + qdb::kCompressionBlockSize - 1) /
                                       qdb::kCompressionBlockSize));

  stored.SetPosition(0);
  qdb::ExpandStream(stored, expanded, storedSize);
  Check(expanded.Size() == static_cast<int64_t>(input.size()));
  Check(input.empty() || std::memcmp(expanded.Data(), input.data(), input.size()) == 0);
  return 0;
}
