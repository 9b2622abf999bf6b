#include "qdb/blocks/QDBStringList.h"

#include <cstring>
#include <new>

#include "platform/Collation.h"
#include "platform/Exceptions.h"
#include "qdb/QDBErrors.h"

namespace qdb {

// The key is stored right after the record, zero-terminated, in the same
// allocation, so that a comparison reaches it with one indirection.
struct TQDBStringList::Entry {
  void* object;
  uint32_t length;

  char* Key() { return reinterpret_cast<char*>(this + 1); }
  const char* Key() const { return reinterpret_cast<const char*>(this + 1); }

  static Entry* Make(std::string_view key, void* object) {
    auto* entry = static_cast<Entry*>(::operator new(sizeof(Entry) + key.size() + 1));
    entry->object = object;
    entry->length = static_cast<uint32_t>(key.size());
    std::memcpy(entry->Key(), key.data(), key.size());
    entry->Key()[key.size()] = '\0';
    return entry;
  }
  static void Free(Entry* entry) { ::operator delete(entry); }
};

namespace {

constexpr const char* kOutOfBounds = "The list index is out of bounds";
constexpr const char* kDuplicate = "Duplicate keys are not allowed";

// A key ends at its first zero character.
std::string_view CutAtZero(std::string_view key) {
  const size_t zero = key.find('\0');
  return zero == std::string_view::npos ? key : key.substr(0, zero);
}

}  // namespace

TQDBStringList::~TQDBStringList() {
  Clear();
}

std::string_view TQDBStringList::KeyOf(const Entry* entry) {
  return {entry->Key(), entry->length};
}

void TQDBStringList::CheckIndex(int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EQDBListError(platform::FormatMessage(kOutOfBounds, int64_t{index}));
  }
}

int TQDBStringList::CompareAt(int32_t index, std::string_view key, bool caseSensitive) const {
  return platform::CompareKeys(KeyOf(EntryOf(list_.At(index))), key, caseSensitive);
}

bool TQDBStringList::Find(std::string_view key, int32_t& index) const {
  key = CutAtZero(key);
  // In a sorted list of unique keys the answer is the one position whose left
  // neighbour sorts below the key and whose entry does not; if the hint is
  // that position, the binary search would end there too.
  const int32_t count = Count();
  if (sorted_ && hint_ >= 0 && hint_ <= count &&
      (hint_ == 0 || CompareAt(hint_ - 1, key, caseSensitive_) < 0)) {
    const int c = hint_ == count ? 1 : CompareAt(hint_, key, caseSensitive_);
    if (c >= 0) {
      index = hint_;
      return c == 0;
    }
  }
  int32_t lo = 0;
  int32_t hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int32_t mid =
        static_cast<int32_t>((static_cast<uint32_t>(lo) + static_cast<uint32_t>(hi)) >> 1);
    const int c = CompareAt(mid, key, caseSensitive_);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        lo = mid;
      }
    }
  }
  index = lo;
  hint_ = lo;
  return found;
}

int32_t TQDBStringList::Add(std::string_view key, void* object) {
  key = CutAtZero(key);
  int32_t index = Count();
  if (sorted_ && Find(key, index)) {
    throw EQDBListError(platform::FormatMessage(kDuplicate, int64_t{index}));
  }
  Entry* entry = Entry::Make(key, object);
  try {
    list_.Insert(index, entry);
  } catch (...) {
    Entry::Free(entry);
    throw;
  }
  hint_ = index + 1;
  return index;
}

void TQDBStringList::Delete(int32_t index) {
  CheckIndex(index);
  Entry* entry = EntryOf(list_.At(index));
  list_.Delete(index);
  Entry::Free(entry);
  // The hint keeps its place among the keys: a window sliding over
  // ascending keys (the item cache of a sequential reader) drops its first
  // key and looks for the next one after its last.
  if (index < hint_) --hint_;
}

void TQDBStringList::Clear() {
  for (int32_t i = Count() - 1; i >= 0; --i) Entry::Free(EntryOf(list_.At(i)));
  list_.Clear();
}

std::string TQDBStringList::Strings(int32_t index) const {
  CheckIndex(index);
  return std::string(KeyOf(EntryOf(list_.At(index))));
}

void* TQDBStringList::Objects(int32_t index) const {
  CheckIndex(index);
  return EntryOf(list_.At(index))->object;
}

void TQDBStringList::SetCaseSensitive(bool value) {
  if (Count() == 0) {
    caseSensitive_ = value;
    return;
  }
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  if (value) return;
  // Ignoring case may make neighbours equal; the first of each run stays.
  for (int32_t b = Count() - 1; b >= 1; --b) {
    if (CompareAt(b - 1, KeyOf(EntryOf(list_.At(b))), false) != 0) continue;
    void* object = EntryOf(list_.At(b))->object;
    Delete(b);
    DropObject(object);
  }
}

void TQDBStringList::Reverse() {
  if (sorted_) return;
  for (int32_t lo = 0, hi = Count() - 1; lo < hi; ++lo, --hi) list_.Exchange(lo, hi);
  sorted_ = true;
}

void TQDBStringList::DropObject(void*) {}

}  // namespace qdb
