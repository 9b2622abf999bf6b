/*
 * Keeps copies of items in a key-sorted list and evicts by use stamp once the byte limit would be
 * passed. Storing and retrieving both draw a fresh stamp, so the lowest stamp marks the copy
 * unused for longest. The byte total must follow every insertion and removal, because eviction
 * relies on it.
 */
#include "qdb/blocks/Cache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Stream.h"

namespace qdb {

TCache::TCache(platform::Stream& source, int32_t stamp) : stamp_(stamp) {
  data_.CopyFrom(source, 0);
  source.SetPosition(0);
  data_.SetPosition(0);
}

TCacheList::TCacheList() {
  SetCaseSensitive(true);
  SetSorted(true);
}

// Virtual calls from the base destructor no longer reach this class's DropObject, so the copies
// are freed here.
TCacheList::~TCacheList() {
  ClearCache();
}

int32_t TCacheList::NextStamp() {
  if (lastStamp_ == INT32_MAX) {
    // Renumber the copies from 1 in their order of use, so that stamps keep
    // ordering them instead of wrapping around to negative values.
    std::vector<std::pair<int32_t, int32_t>> byUse;
    byUse.reserve(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) byUse.emplace_back(Objects(i)->Stamp(), i);
    std::sort(byUse.begin(), byUse.end());
    int32_t stamp = 0;
    for (const auto& use : byUse) Objects(use.second)->SetStamp(++stamp);
    // Three copies end up with stamps 1, 2 and 3, and the caller receives 4.
    lastStamp_ = stamp;
  }
  return ++lastStamp_;
}

void TCacheList::Store(platform::Stream& source, std::string_view key) {
  const int64_t size = source.Size();
  // Refusing before the eviction loop keeps an oversized item from emptying the cache for nothing.
  if (size >= maxSize_) return;
  while (size + totalSize_ > maxSize_ && Count() > 0) DropLeastRecent();

  std::unique_ptr<TCache> copy;
  try {
    const int32_t stamp = NextStamp();
    copy = std::make_unique<TCache>(source, stamp);
    TQDBStringList::Add(key, copy.get());
  } catch (...) {
    // Caching is an optimisation: a copy that cannot be kept is simply not kept.
    return;
  }
  // Ownership passes to the list only once Add has returned; until then an exception frees the
  // copy.
  totalSize_ += copy.release()->Size();
  ++requests_;
}

void TCacheList::Retrieve(platform::Stream& dest, int32_t index) {
  TCache* copy = Objects(index);
  platform::MemoryStream& data = copy->Data();
  dest.WriteBuffer(data.Data(), data.Size());
  data.SetPosition(0);
  copy->SetStamp(NextStamp());
  ++hits_;
  ++requests_;
}

void TCacheList::Remove(std::string_view key) {
  int32_t index;
  if (!Find(key, index)) return;
  // Fetched before Delete, after which the index no longer denotes this entry.
  TCache* copy = Objects(index);
  Delete(index);
  DropObject(copy);
}

void TCacheList::DropLeastRecent() {
  if (Count() == 0) return;
  int32_t oldest = 0;
  int32_t oldestStamp = Objects(0)->Stamp();
  // The list is ordered by key, not by use, so finding the lowest stamp takes a full scan.
  for (int32_t i = 1; i < Count(); ++i) {
    const int32_t stamp = Objects(i)->Stamp();
    if (stamp < oldestStamp) {
      oldest = i;
      oldestStamp = stamp;
    }
  }
  TCache* copy = Objects(oldest);
  Delete(oldest);
  DropObject(copy);
  ++evictions_;
}

void TCacheList::DropObject(void* object) {
  auto* copy = static_cast<TCache*>(object);
  totalSize_ -= copy->Size();
  delete copy;
}

void TCacheList::ClearCache() {
  for (int32_t i = Count() - 1; i >= 0; --i) delete Objects(i);
  Clear();
  totalSize_ = 0;
  hits_ = 0;
  requests_ = 0;
  evictions_ = 0;
  lastStamp_ = 0;
}

void TCacheList::ResetStatistics() {
  hits_ = 0;
  requests_ = 0;
  evictions_ = 0;
}

void TCacheList::SetMaxSize(int32_t size) {
  ClearCache();
  maxSize_ = size;
}

// Stores count as requests too, so one store and one retrieval give 50. Of 8 requests, 1 hit is
// 12.5 and yields 12, while 3 hits are 37.5 and yield 38.
int32_t TCacheList::HitRate() const {
  if (requests_ == 0) return 0;
  const double rate = static_cast<double>(hits_) * 100.0 / static_cast<double>(requests_);
  // An exact half goes to the even neighbour.
  const double whole = std::floor(rate);
  const double fraction = rate - whole;
  double rounded = whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) rounded = whole + 1.0;
  return static_cast<int32_t>(rounded);
}

}  // namespace qdb
