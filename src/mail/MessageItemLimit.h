// The most bytes one 3.5 message item may expand to before its mailbox is
// refused.
//
// A message is held several times over while it is converted: the item, the
// lines decoded from it (a line costs a string however short, so an item of
// line ends alone takes about seven times its size), its 3.6 payload, and
// the payloads of the three batches made ahead of the writer, each of which
// may hold one such message. Bounding the item keeps a migration within
// 1 GiB (plus the index) whatever a source holds, so that a small mailbox of
// compressed blocks that each expand to 32 KiB cannot take gigabytes.
#pragma once

#include <cstdint>

namespace mail {

inline constexpr int64_t kLargestMessageItem = int64_t{64} << 20;

}  // namespace mail
