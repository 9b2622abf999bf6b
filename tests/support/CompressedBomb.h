// A database file that is small on disk but whose one item expands far: its
// compressed blocks each expand to 32 KiB of one byte. Made with the
// database's own block encoder, so that the blocks are sound and only their
// number is hostile.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// The bytes of an unprotected database file holding one compressed item,
// under the key "0", that expands to `blocks` times 32768 bytes of `fill`.
std::string CompressedBombFile(int64_t blocks, char fill = 'x');

}  // namespace testing_support
