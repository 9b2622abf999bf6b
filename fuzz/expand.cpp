// Expands arbitrary bytes, as a damaged data section would present them.
// Input: one flag byte, then the bytes. Flag bit 0 clear: the bytes are one
// block for ExpandBlock. Set: they are the stored bytes of an item for
// ExpandStream, whose stored size falls short of them by the flag's high
// nibble. Damage must raise EQDBFileError, never crash or stray; whatever
// does expand must survive a compression round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/MemoryStream.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRoundTrip(const uint8_t* bytes, int64_t size) {
  platform::MemoryStream original, stored, expanded;
  original.Write(bytes, size);
  const int64_t storedSize = qdb::CompressStream(original, stored);
  stored.SetPosition(0);
  qdb::ExpandStream(stored, expanded, storedSize);
  Check(expanded.Size() == size && (size == 0 || std::memcmp(expanded.Data(), bytes, size) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t flag = data[0];
  // An exact copy, so that a read past the end is caught.
  const size_t length = size - 1;
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[length + 1]);
  std::memcpy(bytes.get(), data + 1, length);

  if ((flag & 1) == 0) {
    std::unique_ptr<uint8_t[]> output(new uint8_t[qdb::kCompressionBlockSize]);
    uint16_t produced = 0;
    try {
      produced = qdb::ExpandBlock(bytes.get(), static_cast<int>(length), output.get());
    } catch (const qdb::EQDBFileError&) {
      return 0;
    }
    Check(produced <= qdb::kCompressionBlockSize);
    CheckRoundTrip(output.get(), produced);
    return 0;
  }

  platform::MemoryStream source, dest;
  source.Write(bytes.get(), static_cast<int64_t>(length));
  source.SetPosition(0);
  const int64_t storedSize = static_cast<int64_t>(length) - (flag >> 4);
  try {
    qdb::ExpandStream(source, dest, storedSize);
  } catch (const qdb::EQDBFileError&) {
    return 0;
  }
  Check(dest.Position() == 0 && source.Position() == storedSize);
  CheckRoundTrip(dest.Data(), dest.Size());
  return 0;
}
