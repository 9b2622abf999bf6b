#include "qdb/blocks/QDBList.h"

#include <cstring>
#include <new>

#include "platform/Exceptions.h"
#include "qdb/QDBErrors.h"

namespace qdb {

namespace {

constexpr const char* kOutOfBounds = "The list index is out of bounds";
constexpr const char* kNoMemory = "Insufficient memory to compress or expand";
// Above this the next power of four would exceed what the page directory can address.
constexpr int64_t kCapacityLimit = 268402689;

// All list failures go through here; the texts have no placeholder, so the
// argument never shows.
[[noreturn]] void ListError(const char* message, int64_t argument) {
  throw EQDBListError(platform::FormatMessage(message, argument));
}

// ring[first + j] = ring[first + j + 1] for j = 0 .. count - 1, modulo the ring.
void MoveDownByOne(void** ring, uint32_t mask, uint32_t first, uint32_t count) {
  uint32_t pos = first & mask;
  while (count > 0) {
    if (pos == mask) {
      ring[mask] = ring[0];
      pos = 0;
      --count;
      continue;
    }
    const uint32_t run = count < mask - pos ? count : mask - pos;
    std::memmove(ring + pos, ring + pos + 1, run * sizeof(void*));
    pos += run;
    count -= run;
  }
}

// ring[first + j + 1] = ring[first + j] for j = count - 1 down to 0, modulo the ring.
void MoveUpByOne(void** ring, uint32_t mask, uint32_t first, uint32_t count) {
  uint32_t pos = (first + count - 1) & mask;  // the highest source slot
  while (count > 0) {
    if (pos == mask) {
      ring[0] = ring[mask];
      pos = mask - 1;
      --count;
      continue;
    }
    const uint32_t run = count < pos + 1 ? count : pos + 1;
    std::memmove(ring + pos - run + 2, ring + pos - run + 1, run * sizeof(void*));
    pos = (pos - run) & mask;
    count -= run;
  }
}

}  // namespace

TQDBList::TQDBList() {
  SetCapacity(0);
}

bool TQDBList::AllocationFails() {
  return allocationsUntilFailure_ > 0 && --allocationsUntilFailure_ == 0;
}

void** TQDBList::AllocatePage(uint32_t slots) {
  return AllocationFails() ? nullptr : new (std::nothrow) void*[slots];
}

TQDBList::~TQDBList() {
  ReleasePages();
  delete[] pages_;
}

void TQDBList::CheckIndex(int32_t index, int32_t limit) const {
  if (index < 0 || index >= limit) ListError(kOutOfBounds, index);
}

int32_t TQDBList::EntriesInPage(int32_t page) const {
  return page < pageCount_ - 1 ? PageSize() : count_ - (page << shift_);
}

void TQDBList::ReleasePages() {
  while (pageCount_ > 0) {
    --pageCount_;
    delete[] pages_[pageCount_].slots;
    pages_[pageCount_].slots = nullptr;
  }
}

void* TQDBList::Items(int32_t index) const {
  CheckIndex(index, count_);
  return At(index);
}

void TQDBList::SetItems(int32_t index, void* value) {
  CheckIndex(index, count_);
  *SlotAddress(index) = value;
}

void TQDBList::Exchange(int32_t index, int32_t other) {
  CheckIndex(index, count_);
  CheckIndex(other, count_);
  void** a = SlotAddress(index);
  void** b = SlotAddress(other);
  void* value = *a;
  *a = *b;
  *b = value;
}

void TQDBList::SetCapacity(int32_t requested) {
  int32_t shift = 1;
  int64_t capacity = 4;
  while (capacity <= requested) {
    ++shift;
    capacity *= 4;
  }
  if (capacity < count_ || capacity > kCapacityLimit) ListError(kOutOfBounds, requested);
  if (capacity == capacity_) return;

  const uint32_t pageSize = uint32_t{1} << shift;
  const uint32_t mask = pageSize - 1;
  const int32_t pageCount = count_ == 0 ? 0 : ((count_ - 1) >> shift) + 1;
  Page* directory = AllocationFails() ? nullptr : new (std::nothrow) Page[pageSize];
  if (directory == nullptr) ListError(kNoMemory, requested);
  for (int32_t p = 0; p < pageCount; ++p) {
    directory[p] = Page{AllocatePage(pageSize), 0};
    if (directory[p].slots == nullptr) {
      for (int32_t q = 0; q < p; ++q) delete[] directory[q].slots;
      delete[] directory;
      ListError(kNoMemory, requested);
    }
  }

  // Old pages are released only once the new layout holds every entry.
  int32_t target = 0;
  for (int32_t p = 0; p < pageCount_; ++p) {
    const Page& page = pages_[p];
    const int32_t entries = EntriesInPage(p);
    for (int32_t s = 0; s < entries; ++s, ++target) {
      directory[target >> shift].slots[static_cast<uint32_t>(target) & mask] =
          page.slots[(page.start + static_cast<uint32_t>(s)) & mask_];
    }
  }
  ReleasePages();
  delete[] pages_;

  pages_ = directory;
  pageCount_ = pageCount;
  shift_ = shift;
  mask_ = mask;
  capacity_ = static_cast<int32_t>(capacity);
}

void TQDBList::Grow() {
  SetCapacity(capacity_ + 1);
}

void TQDBList::Insert(int32_t index, void* value) {
  CheckIndex(index, count_ + 1);
  if (count_ == capacity_) Grow();
  if ((static_cast<uint32_t>(count_) & mask_) == 0) {
    void** slots = AllocatePage(mask_ + 1);
    if (slots == nullptr) ListError(kNoMemory, index);
    pages_[pageCount_++] = Page{slots, 0};
  }

  const int32_t home = index >> shift_;
  const int32_t last = pageCount_ - 1;
  uint32_t kept;  // entries that stay in the home page
  if (home < last) {
    // Every later page takes the last entry of the page before it at its
    // front, by moving its start back one slot onto its own last entry,
    // which has already gone on to the next page.
    const Page& first = pages_[home];
    void* carry = first.slots[(first.start + mask_) & mask_];
    for (int32_t q = home + 1; q <= last; ++q) {
      Page& page = pages_[q];
      const uint32_t slot = (page.start - 1) & mask_;
      void* next = page.slots[slot];
      page.slots[slot] = carry;
      carry = next;
      page.start = slot;
    }
    kept = mask_;
  } else {
    kept = static_cast<uint32_t>(count_ - (home << shift_));
  }

  // The home page has one free slot on either side of its entries; move the
  // shorter side towards it.
  Page& page = pages_[home];
  const uint32_t slot = static_cast<uint32_t>(index) & mask_;
  if (slot < kept - slot) {
    page.start = (page.start - 1) & mask_;
    MoveDownByOne(page.slots, mask_, page.start, slot);
  } else {
    MoveUpByOne(page.slots, mask_, page.start + slot, kept - slot);
  }
  page.slots[(page.start + slot) & mask_] = value;
  ++count_;
}

void TQDBList::Delete(int32_t index) {
  CheckIndex(index, count_);
  const int32_t home = index >> shift_;
  const int32_t last = pageCount_ - 1;
  Page& page = pages_[home];
  const uint32_t entries = static_cast<uint32_t>(EntriesInPage(home));
  const uint32_t slot = static_cast<uint32_t>(index) & mask_;
  if (slot < entries - 1 - slot) {
    MoveUpByOne(page.slots, mask_, page.start, slot);
    page.start = (page.start + 1) & mask_;
  } else {
    MoveDownByOne(page.slots, mask_, page.start + slot, entries - 1 - slot);
  }

  // Each later page hands its first entry to the end of the page before it.
  Page* previous = &page;
  for (int32_t q = home + 1; q <= last; ++q) {
    Page& next = pages_[q];
    previous->slots[(previous->start + mask_) & mask_] = next.slots[next.start];
    next.start = (next.start + 1) & mask_;
    previous = &next;
  }

  --count_;
  if (count_ == 0 || ((count_ - 1) >> shift_) < pageCount_ - 1) {
    --pageCount_;
    delete[] pages_[pageCount_].slots;
    pages_[pageCount_].slots = nullptr;
  }
}

void TQDBList::Clear() {
  ReleasePages();
  count_ = 0;
  SetCapacity(0);
}

}  // namespace qdb
