// The flags of the entries of an open TQDB as a tool sets them (a dump loaded
// back carries every bit a file held), and the case rule of the keys, which
// an internal item sets.
#include "qdb/QDB.h"
#include "qdb/QDBFormat.h"

namespace qdb {

void TQDB::SetItemFlags(int32_t index, int32_t flags) {
  RequireOpen();
  if (readOnly_) return WarnReadOnlyOrRaise();
  // These two say how the bytes are stored: only storing them sets them.
  constexpr int32_t kKept = TIndex::kInternal | TIndex::kCompressed;
  TIndex& entry = *mainIndex_.Objects(index);
  entry.Flags = (entry.Flags & kKept) | (flags & ~kKept);
}

bool TQDB::SetInternalItemFlags(std::string_view key, int32_t flags) {
  RequireOpen();
  if (readOnly_) {
    WarnReadOnlyOrRaise();
    return false;
  }
  if (!InternalItemExists(key)) return false;
  internalIndex_.Objects(internalItemIndex_)->Flags = flags | TIndex::kInternal;
  return true;
}

void TQDB::FollowCaseSensitivity() {
  // With ordinary keys present a switch would have to sort and merge them.
  if (mainIndex_.Count() != 0) return;
  const int32_t current = internalItemIndex_;
  mainIndex_.SetCaseSensitive(InternalItemExists(kCaseSensitiveKey) &&
                              GetInternalFlag(kCaseSensitiveKey));
  internalItemIndex_ = current;
}

}  // namespace qdb
