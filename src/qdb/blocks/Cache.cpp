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

void TCache::Refill(platform::Stream& source, int32_t stamp) {
  stamp_ = stamp;
  data_.SetSize(0);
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
    for (const auto& use : byUse) Objects(use.second)->stamp_ = ++stamp;
    lastStamp_ = stamp;
  }
  return ++lastStamp_;
}

void TCacheList::Store(platform::Stream& source, std::string_view key) {
  const int64_t size = source.Size();
  if (size >= maxSize_) return;
  std::unique_ptr<TCache> copy;
  while (size + totalSize_ > maxSize_ && leastRecent_ != nullptr) copy = TakeLeastRecent();
  // A copy dropped to make room serves again if its room is what a new copy
  // would take: a reader going through the items one by one then allocates
  // nothing, and the cache holds no more memory than with new copies.
  const bool reuse = copy != nullptr && copy->data_.Capacity() >= size &&
                     copy->data_.Capacity() <= platform::MemoryStream::RoomFor(size);

  try {
    const int32_t stamp = NextStamp();
    if (reuse) {
      copy->Refill(source, stamp);
    } else {
      copy = std::make_unique<TCache>(source, stamp);
    }
    // Held as the list holds it: cut at a zero character.
    copy->key_.assign(key.substr(0, key.find('\0')));
    TQDBStringList::Add(key, copy.get());
  } catch (...) {
    // Caching is an optimisation: a copy that cannot be kept is simply not kept.
    return;
  }
  MakeMostRecent(copy.get());
  totalSize_ += copy.release()->Size();
  ++requests_;
}

void TCacheList::Retrieve(platform::Stream& dest, int32_t index) {
  TCache* copy = Objects(index);
  platform::MemoryStream& data = copy->Data();
  dest.WriteBuffer(data.Data(), data.Size());
  data.SetPosition(0);
  copy->stamp_ = NextStamp();
  MakeMostRecent(copy);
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

void TCacheList::MakeMostRecent(TCache* copy) {
  Unlink(copy);
  copy->older_ = mostRecent_;
  if (mostRecent_ != nullptr) mostRecent_->newer_ = copy;
  mostRecent_ = copy;
  if (leastRecent_ == nullptr) leastRecent_ = copy;
}

void TCacheList::Unlink(TCache* copy) {
  if (copy->older_ != nullptr) copy->older_->newer_ = copy->newer_;
  if (copy->newer_ != nullptr) copy->newer_->older_ = copy->older_;
  if (leastRecent_ == copy) leastRecent_ = copy->newer_;
  if (mostRecent_ == copy) mostRecent_ = copy->older_;
  copy->older_ = nullptr;
  copy->newer_ = nullptr;
}

int32_t TCacheList::IndexOf(const TCache* copy) const {
  // Items read in key order leave the least recent copy first in the list.
  if (Count() > 0 && Objects(0) == copy) return 0;
  int32_t index;
  if (Find(copy->key_, index) && Objects(index) == copy) return index;
  // A list switched to ignore case or to unsorted no longer finds by key.
  for (int32_t i = 0; i < Count(); ++i) {
    if (Objects(i) == copy) return i;
  }
  return -1;
}

std::unique_ptr<TCache> TCacheList::TakeLeastRecent() {
  std::unique_ptr<TCache> copy(leastRecent_);
  if (copy == nullptr) return nullptr;
  const int32_t index = IndexOf(copy.get());
  if (index >= 0) Delete(index);
  Unlink(copy.get());
  totalSize_ -= copy->Size();
  ++evictions_;
  return copy;
}

void TCacheList::DropObject(void* object) {
  auto* copy = static_cast<TCache*>(object);
  Unlink(copy);
  totalSize_ -= copy->Size();
  delete copy;
}

void TCacheList::ClearCache() {
  for (int32_t i = Count() - 1; i >= 0; --i) delete Objects(i);
  Clear();
  leastRecent_ = nullptr;
  mostRecent_ = nullptr;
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
