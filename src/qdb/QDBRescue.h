// Rescue of a damaged database file: reads, without ever writing it, what a
// file cut short, with a damaged index marker, index length or index entries,
// or with garbage over its data, still holds whole. Items come from the index
// entries that are sound and, in the ranges of the data section no sound
// entry covers, from the stored form of the items themselves, which a
// TItemForm recognises and proves whole. A candidate that is not proved whole
// is counted as lost; nothing is guessed. docs/file-format.md says what the
// rescue relies on.
//
// A TRescue owns its open handle on the file and a cache of one segment of
// the data section; memory stays bounded however the file is damaged (an
// item is proved by streaming it through its form, never held whole).
// Single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"
#include "platform/OsFile.h"
#include "platform/Stream.h"
#include "qdb/Password.h"
#include "qdb/SectionReader.h"

namespace qdb {

struct TExpansion;

// Proves one item whole from its bytes (expanded when stored compressed),
// fed in order.
class TItemProof {
 public:
  virtual ~TItemProof() = default;
  virtual void Feed(const uint8_t* bytes, size_t count) = 0;
  // True once the bytes fed so far can no longer begin a whole item.
  virtual bool Failed() const = 0;
  // Whether the bytes fed, all of the item, make a whole item.
  virtual bool Whole() const = 0;
};

// What the items of a file hold, for the rescue: the payload format a
// program stores. A rescue without one keeps the sound index entries whose
// bytes are inside the file and expand soundly, and scans nothing.
class TItemForm {
 public:
  virtual ~TItemForm() = default;
  virtual std::unique_ptr<TItemProof> StartProof() const = 0;
  // The most bytes an item may expand to: a chain of blocks beyond it is no item.
  virtual int64_t LargestItem() const = 0;
  // Reads up to `count` bytes at `offset` from a candidate's start into
  // `buffer`; returns how many there are.
  using TPeek = std::function<size_t(int64_t offset, uint8_t* buffer, size_t count)>;
  // For the scan: when an item of this form begins at the candidate `peek`
  // reads (`available` bytes up to the end of the range scanned), the
  // length of its header, the least an item beginning there holds;
  // nothing otherwise. Cheap to refuse: it is asked at every position.
  virtual std::optional<int64_t> HeaderEnd(const TPeek& peek, int64_t available) const = 0;
};

// One rescued item: where its stored bytes stand in the data section.
struct TRescuedItem {
  std::string Key;  // the index's key; for an item found by the scan, "rescued-" and its offset
  bool FromIndex = false;
  int32_t Flags = 0;  // the entry's flags; for a scanned item only the compressed bit
  int64_t Offset = 0;
  int64_t StoredSize = 0;
};

struct TRescueOptions {
  const TItemForm* Form = nullptr;
  // What the file is opened through; null: the system's Env.
  platform::Env* Env = nullptr;
  // The password of a protected file.
  std::optional<TPassword> Password;
};

class TRescue {
 public:
  // Opens `fileName` read-only and finds what it holds. Raises EQDBFileError
  // when the file cannot be read or holds no database signature, and
  // EQDBInvalidPW for a protected file without the password that its stored
  // digest names.
  TRescue(const std::string& fileName, const TRescueOptions& options);
  TRescue(const TRescue&) = delete;
  TRescue& operator=(const TRescue&) = delete;
  ~TRescue();

  // Ordinary items: those from the index in key order, then those the scan
  // found in the order they are stored.
  const std::vector<TRescuedItem>& Items() const { return items_; }
  const std::vector<TRescuedItem>& InternalItems() const { return internalItems_; }
  // Whether anything of the file is not as a sound file has it: its layout,
  // its index or an item the index names.
  bool Damaged() const { return damaged_; }
  // Whether the index was read whole and sound (every entry then stands in
  // Items or counts as lost).
  bool IndexSound() const { return indexSound_; }
  // The number of ordinary items the index names, when its entry count could
  // be read.
  std::optional<int64_t> IndexedItems() const { return indexedItems_; }
  // Ordinary items known lost: those the index names that were not rescued,
  // or, without an entry count, the scan's candidates that were not proved whole.
  int64_t LostItems() const { return lost_; }
  // Whether the scan looked at the data section without the index: items
  // deleted long ago whose bytes remain can then come back.
  bool Scanned() const { return scanned_; }

  // Passes the item's bytes, expanded when stored compressed, to `sink` from
  // its position on; returns their number.
  int64_t ReadItem(const TRescuedItem& item, platform::Stream& sink);

 private:
  // Reads the entries of the index section, which its length field says
  // was `claimedSize` bytes long; returns whether it was read whole and sound.
  bool ReadIndex(TSectionReader& index, int64_t dataSize, int64_t claimedSize);
  // Whether the stored bytes at `offset` make a whole item.
  bool Proved(int64_t offset, int64_t storedSize, bool compressed);
  // Looks for items in [from, to) of the data section; `toIsBoundary` when
  // an item known whole, or the data section's end, begins at `to`.
  void Scan(int64_t from, int64_t to, bool toIsBoundary);
  // The end of a compressed item whose first block begins with an item's
  // header at `at`, when its records are sound up to `to`.
  std::optional<int64_t> CompressedItemEnd(int64_t at, int64_t to, bool& endsOnFullBlock);
  bool HeaderAt(int64_t at, int64_t to);

  std::string fileName_;
  const TItemForm* form_ = nullptr;
  platform::OsFile file_;
  std::unique_ptr<TExpansion> work_;
  std::unique_ptr<TSectionReader> data_;
  std::vector<TRescuedItem> items_;
  std::vector<TRescuedItem> internalItems_;
  std::vector<TRescuedItem> scannedItems_;
  int64_t rejected_ = 0;
  bool damaged_ = false;
  bool indexSound_ = false;
  std::optional<int64_t> indexedItems_;
  int64_t lost_ = 0;
  bool scanned_ = false;
};

}  // namespace qdb
