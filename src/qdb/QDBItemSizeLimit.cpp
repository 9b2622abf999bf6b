// The bound on the bytes one item may give a reader, so that a few stored
// bytes of a compressed item cannot make a reader hold gigabytes.
#include <algorithm>
#include <string>

#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"

namespace qdb {

void TQDB::SetItemSizeLimit(int64_t value) {
  itemSizeLimit_ = std::clamp<int64_t>(value, 0, kLargestItem);
  // A copy kept under a larger limit must not be given out under this one.
  cache_.SetMaxSize(cache_.MaxSize());
}

void TQDB::RaiseItemTooLarge() {
  // Joined, not formatted: the key and the name may hold any characters.
  throw EQDBItemTooLarge("Item '" + KeyAtPosition(itemIndex_) + "' of the file " + fileName_ +
                         " is larger than the " + std::to_string(itemSizeLimit_) +
                         " bytes it may hold");
}

}  // namespace qdb
