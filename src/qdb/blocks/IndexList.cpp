#include "qdb/blocks/IndexList.h"

namespace qdb {

TIndexList::~TIndexList() {
  EmptyAndClear();
}

int32_t TIndexList::Add(std::string_view key, std::unique_ptr<TIndex> entry) {
  const int32_t index = TQDBStringList::Add(key, entry.get());
  entry.release();
  return index;
}

void TIndexList::FreeAndDelete(int32_t index) {
  TIndex* entry = Objects(index);
  Delete(index);
  delete entry;
}

void TIndexList::EmptyAndClear() {
  while (Count() > 0) FreeAndDelete(Count() - 1);
}

// The switch to ignoring case removes entries; the list owns them, so they go too.
void TIndexList::DropObject(void* object) {
  delete static_cast<TIndex*>(object);
}

}  // namespace qdb
