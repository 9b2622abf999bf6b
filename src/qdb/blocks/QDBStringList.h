// The database's key list: 8-bit keys with one attached object each, held in
// a paged TQDBList, optionally kept sorted with unique keys and searched by
// binary search under the platform key collation, with or without regard to
// letter case.
//
// The list owns its copies of the keys; it does not own the attached objects
// (TIndexList and TCacheList, which do, release them themselves). A key is
// cut at its first zero character. Not thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qdb/blocks/QDBList.h"

namespace qdb {

class TQDBStringList {
 public:
  TQDBStringList() = default;
  virtual ~TQDBStringList();
  TQDBStringList(const TQDBStringList&) = delete;
  TQDBStringList& operator=(const TQDBStringList&) = delete;

  int32_t Count() const { return list_.Count(); }
  int32_t Capacity() const { return list_.Capacity(); }

  // Adds an entry and returns its position. A sorted list inserts at the
  // key's place and raises EQDBListError "Duplicate keys are not allowed"
  // when an equal key is present (the list is then unchanged); an unsorted
  // list appends without any test.
  int32_t Add(std::string_view key, void* object);
  // Removes entry `index` and its key copy; the attached object is not released.
  void Delete(int32_t index);
  // Removes every entry; attached objects are not released.
  void Clear();

  // Binary search of a sorted list: true when an equal key is held, with
  // `index` its position; otherwise false with `index` the position where
  // the key would be inserted. Compares in place, without copying keys.
  bool Find(std::string_view key, int32_t& index) const;

  // A copy of the key at `index` (0 <= index < Count(), else EQDBListError).
  std::string Strings(int32_t index) const;
  // The object attached at `index` (0 <= index < Count(), else EQDBListError).
  void* Objects(int32_t index) const;

  // Passed to the entry list; see TQDBList::SetCapacity.
  void SetCapacity(int32_t requested) { list_.SetCapacity(requested); }

  bool CaseSensitive() const { return caseSensitive_; }
  // Switching to ignore case removes entries that now equal their left
  // neighbour, keeping the first of each run; see DropObject.
  void SetCaseSensitive(bool value);

  bool Sorted() const { return sorted_; }
  // Sets the flag only; the entries are not reordered.
  void SetSorted(bool value) { sorted_ = value; }

  // Reverses an unsorted list and marks it sorted; a sorted list is left alone.
  void Reverse();

 protected:
  // Called for the object of each entry that the switch to ignoring case
  // removes; lists that own their objects release it here.
  virtual void DropObject(void* object);

  int CompareAt(int32_t index, std::string_view key, bool caseSensitive) const;

 private:
  struct Entry;
  static Entry* EntryOf(void* value) { return static_cast<Entry*>(value); }
  static std::string_view KeyOf(const Entry* entry);
  void CheckIndex(int32_t index) const;

  bool caseSensitive_ = false;
  TQDBList list_;
  bool sorted_ = false;
  // Where the last search ended (or just after the last addition). Keys
  // often arrive in ascending order, so the next search tries here first.
  mutable int32_t hint_ = 0;
};

}  // namespace qdb
