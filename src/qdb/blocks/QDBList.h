// A list of pointer-sized values kept in pages, so that a list of millions of
// entries never needs one block larger than 8192 values.
//
// Capacity grows in steps of four (4, 16, 64, ... 67,108,864); the page size
// is the square root of the capacity, and every page before the last is full.
// Each page is a ring with its own start slot, so an insertion or deletion
// moves at most half a page within its own page and then one value across
// each later page boundary. The list stores values only and never owns what
// they point to. Not thread-safe. Every operation that takes a position checks
// it (EQDBListError) except `At`, for callers that have checked it already.
#pragma once

#include <cstdint>

namespace qdb {

class TQDBList {
 public:
  // The largest capacity a list reaches: 8192 pages of 8192 entries.
  static constexpr int32_t kMaxCapacity = 67108864;

  TQDBList();
  ~TQDBList();
  TQDBList(const TQDBList&) = delete;
  TQDBList& operator=(const TQDBList&) = delete;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t Shift() const { return shift_; }
  int32_t PageSize() const { return int32_t{1} << shift_; }
  int32_t Mask() const { return PageSize() - 1; }
  int32_t PageBytes() const { return PageSize() * static_cast<int32_t>(sizeof(void*)); }
  // The directory has as many slots as a page has entries.
  int32_t DirectoryBytes() const { return PageBytes(); }
  int32_t PageCount() const { return pageCount_; }

  // Entry `index`; 0 <= index < Count(), else EQDBListError.
  void* Items(int32_t index) const;
  void SetItems(int32_t index, void* value);
  // Unchecked read for callers that have validated the position already.
  void* At(int32_t index) const {
    const Page& page = pages_[index >> shift_];
    return page.slots[(page.start + static_cast<uint32_t>(index)) & mask_];
  }

  // Inserts before entry `index` (0 <= index <= Count()); later entries move up.
  void Insert(int32_t index, void* value);
  // Removes entry `index` (0 <= index < Count()); later entries move down.
  void Delete(int32_t index);
  // Swaps two entries (both 0 <= i < Count()).
  void Exchange(int32_t index, int32_t other);
  // Removes all entries and returns to Capacity() 4.
  void Clear();
  // Makes room for more than `requested` entries: the capacity becomes the
  // smallest power of four above it. Raises EQDBListError "The list index is
  // out of bounds" when that is below Count() or above kMaxCapacity, and
  // "Insufficient memory to compress or expand" when memory runs out, leaving
  // the list as it was.
  void SetCapacity(int32_t requested);
  // Quadruples the capacity.
  void Grow();

  // Makes the `nth` page or directory allocation of this list from now on
  // fail as if memory were exhausted (0: none), so that a test can show the
  // list survives running out of memory at any allocation.
  void FailAllocation(int32_t nth) { allocationsUntilFailure_ = nth; }

 private:
  struct Page {
    void** slots;
    uint32_t start;  // physical slot of the page's first entry
  };

  void CheckIndex(int32_t index, int32_t limit) const;
  void** SlotAddress(int32_t index) const {
    const Page& page = pages_[index >> shift_];
    return &page.slots[(page.start + static_cast<uint32_t>(index)) & mask_];
  }
  int32_t EntriesInPage(int32_t page) const;
  void ReleasePages();
  bool AllocationFails();
  void** AllocatePage(uint32_t slots);

  int32_t capacity_ = 0;
  int32_t count_ = 0;
  Page* pages_ = nullptr;  // directory of PageSize() slots, PageCount() in use
  uint32_t mask_ = 0;
  int32_t shift_ = 0;
  int32_t pageCount_ = 0;
  int32_t allocationsUntilFailure_ = 0;  // FailAllocation
};

}  // namespace qdb
