// The database's in-memory index: TIndex entries (where an item's stored
// bytes lie and how they are stored) under their keys, in a TQDBStringList
// that owns the entries.
//
// `Add` takes ownership of the entry (it is released if the addition fails);
// `Delete` removes an entry without releasing it, so the caller that deletes
// takes the entry out with `Objects` first. `EmptyAndClear` and destruction
// release every entry. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "qdb/blocks/QDBStringList.h"

namespace qdb {

// One index entry, laid out in the index section as three 32-bit integers.
struct TIndex {
  static constexpr int32_t kInternal = 1;    // flag bit 0: an internal item
  static constexpr int32_t kCompressed = 2;  // flag bit 1: stored bytes compressed

  int32_t Offset = 0;      // of the stored bytes, within the data section
  int32_t StoredSize = 0;  // number of stored bytes
  int32_t Flags = 0;       // other bits are carried through unchanged
};

class TIndexList : public TQDBStringList {
 public:
  TIndexList() = default;
  ~TIndexList() override;

  // As TQDBStringList::Add; the list owns `entry` from now on. On failure
  // the entry is released and the exception passes on.
  int32_t Add(std::string_view key, std::unique_ptr<TIndex> entry);

  // The entry at `index` (0 <= index < Count(), else EQDBListError).
  TIndex* Objects(int32_t index) const {
    return static_cast<TIndex*>(TQDBStringList::Objects(index));
  }

  // Releases the entry at `index`, then removes it from the list.
  void FreeAndDelete(int32_t index);
  // Releases the last entry and deletes it, until the list is empty.
  void EmptyAndClear();

 protected:
  void DropObject(void* object) override;
};

}  // namespace qdb
