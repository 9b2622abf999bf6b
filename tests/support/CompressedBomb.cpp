#include "support/CompressedBomb.h"

#include <vector>

#include "qdb/blocks/Compression.h"
#include "qdb/blocks/IndexList.h"

namespace testing_support {

namespace {

std::string Int32(int64_t value) {
  const auto v = static_cast<uint32_t>(value);
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

}  // namespace

std::string CompressedBombFile(int64_t blocks, char fill) {
  const std::vector<uint8_t> input(qdb::kCompressionBlockSize, static_cast<uint8_t>(fill));
  std::vector<uint8_t> block(qdb::kCompressionBlockSize + qdb::kCompressionSlack);
  std::vector<int16_t> table(qdb::kCompressionHashSize);
  const uint16_t length =
      qdb::CompressBlock(input.data(), qdb::kCompressionBlockSize, block.data(), table.data());
  const std::string record =
      std::string{static_cast<char>(length), static_cast<char>(length >> 8)} +
      std::string(reinterpret_cast<const char*>(block.data()), length);
  std::string data;
  data.reserve(record.size() * static_cast<size_t>(blocks));
  for (int64_t i = 0; i < blocks; ++i) data += record;
  const std::string index = Int32(1) + std::string("0\0", 2) + Int32(0) + Int32(data.size()) +
                            Int32(qdb::TIndex::kCompressed);
  return std::string("QDB\0", 4) + Int32(data.size()) + data + std::string("QIX\0", 4) +
         Int32(index.size()) + index;
}

}  // namespace testing_support
