// The item cache: private copies of recently stored and recently read items,
// kept under their keys in a sorted, case-sensitive key list and bounded by a
// total byte size, so that reading an item again needs no file read and no
// expansion. The least recently stored or served copy is dropped first: the
// copies are also linked in their order of use, so that it is known without
// comparing every copy's stamp, since a sequential reader stores a copy (and
// drops one) per item.
//
// `TCache` owns its copy; `TCacheList` owns its `TCache` objects. Callers own
// the streams they pass in; nothing keeps a reference to them. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/MemoryStream.h"
#include "qdb/blocks/QDBStringList.h"

namespace platform {
class Stream;
}

namespace qdb {

// One cached copy with the use stamp that orders the copies for eviction.
class TCache {
 public:
  // Copies the whole of `source` from its beginning, whatever its position;
  // afterwards `source` and the copy stand at 0.
  TCache(platform::Stream& source, int32_t stamp);
  // Copies `source` as the constructor does, into this copy's own room.
  void Refill(platform::Stream& source, int32_t stamp);
  TCache(const TCache&) = delete;
  TCache& operator=(const TCache&) = delete;

  int32_t Stamp() const { return stamp_; }
  platform::MemoryStream& Data() { return data_; }
  const platform::MemoryStream& Data() const { return data_; }
  int32_t Size() const { return static_cast<int32_t>(data_.View().size()); }

 private:
  // The list sets the stamp and the order of use together.
  friend class TCacheList;

  int32_t stamp_;
  platform::MemoryStream data_;
  // The key the list holds this copy under, and the copies used just
  // before and after it.
  std::string key_;
  TCache* older_ = nullptr;
  TCache* newer_ = nullptr;
};

class TCacheList : public TQDBStringList {
 public:
  static constexpr int32_t kDefaultMaxSize = 65536;

  // Created case-sensitive and sorted.
  TCacheList();
  ~TCacheList() override;

  // Keeps a copy of `source` under `key` unless it is as large as MaxSize()
  // or larger, dropping the least recent copies first to make room. A key
  // already cached keeps its old copy. Never raises.
  void Store(platform::Stream& source, std::string_view key);
  // Writes the copy at `index` (found with Find) into `dest` at its current
  // position, without shortening `dest`, and counts a hit.
  void Retrieve(platform::Stream& dest, int32_t index);
  // Drops the copy held under `key`, if any; the counters stay.
  void Remove(std::string_view key);
  // Drops all copies and sets TotalSize, Hits, Requests, Evictions and LastStamp to 0.
  void ClearCache();
  // Sets Hits, Requests and Evictions to 0.
  void ResetStatistics();
  // ClearCache, then the new byte limit.
  void SetMaxSize(int32_t size);
  // Hits as a whole percentage of requests, half to even; 0 without requests.
  int32_t HitRate() const;

  // The copy at `index` (0 <= index < Count(), else EQDBListError).
  TCache* Objects(int32_t index) const {
    return static_cast<TCache*>(TQDBStringList::Objects(index));
  }

  int64_t Requests() const { return requests_; }
  int32_t TotalSize() const { return totalSize_; }
  int64_t Evictions() const { return evictions_; }
  int32_t MaxSize() const { return maxSize_; }
  int32_t LastStamp() const { return lastStamp_; }
  int64_t Hits() const { return hits_; }

 protected:
  void DropObject(void* object) override;
  // Lets a test start near the end of the stamp range.
  void SetLastStamp(int32_t stamp) { lastStamp_ = stamp; }

 private:
  // Entries come in only through Store, which owns what it adds.
  using TQDBStringList::Add;

  // Takes the least recent copy out of the cache; it is the caller's.
  std::unique_ptr<TCache> TakeLeastRecent();
  void DropLeastRecent() { TakeLeastRecent(); }
  int32_t NextStamp();
  // The order of use: `copy` becomes the most recent, or leaves the order.
  void MakeMostRecent(TCache* copy);
  void Unlink(TCache* copy);
  // Where the list holds `copy`, or -1.
  int32_t IndexOf(const TCache* copy) const;

  int64_t requests_ = 0;
  int32_t totalSize_ = 0;
  int64_t evictions_ = 0;
  int32_t maxSize_ = kDefaultMaxSize;
  int32_t lastStamp_ = 0;
  int64_t hits_ = 0;
  TCache* leastRecent_ = nullptr;
  TCache* mostRecent_ = nullptr;
};

}  // namespace qdb
