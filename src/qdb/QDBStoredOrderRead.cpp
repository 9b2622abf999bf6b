// Reading many items of an open TQDB in the order the data section stores
// them: the section is read in large sequential reads, shared out among a
// few threads that each look at the items of what they read, each
// uncompressed item handed over where it stands in the buffer, so that
// reading a whole file back costs little more than copying it.
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"

namespace qdb {

namespace {

// The most bytes one read brings in; a larger item is read on its own.
constexpr int64_t kReadBytes = 8 << 20;
// Items further apart than this are not read in one go: the bytes between
// them (items not asked for, unreferenced bytes) would be read for nothing.
constexpr int64_t kLargestGap = 1 << 20;

struct StoredItem {
  int64_t offset;
  int64_t size;
  int32_t index;
  bool compressed;
};

}  // namespace

void TQDB::ReadItemsInStoredOrder(std::vector<int32_t> indices, const TStoredItemVisit& visit,
                                  int threads) {
  RequireOpen();
  // The items are reached through the current item's machinery only to
  // raise their errors and expand them; the caller's current item stays.
  struct KeepCurrent {
    TQDB& db;
    int32_t item;
    ~KeepCurrent() { db.itemIndex_ = item; }
  } keep{*this, itemIndex_};

  std::vector<StoredItem> items;
  items.reserve(indices.size());
  for (const int32_t index : indices) {
    if (index < 0 || index >= count_) RaiseNotValidIndex();
    const TIndex& entry = *mainIndex_.Objects(index);
    if (entry.Offset < 0 || entry.StoredSize < 0 ||
        static_cast<int64_t>(entry.Offset) + entry.StoredSize > dataSize_) {
      RaiseNotValidIndex();
    }
    const bool compressed = (entry.Flags & TIndex::kCompressed) != 0;
    if (!compressed && entry.StoredSize > itemSizeLimit_) {
      itemIndex_ = index;
      RaiseItemTooLarge();
    }
    items.push_back({entry.Offset, entry.StoredSize, index, compressed});
  }
  indices = {};
  std::stable_sort(items.begin(), items.end(),
                   [](const StoredItem& a, const StoredItem& b) { return a.offset < b.offset; });

  // The items in groups read in one go: a compressed item alone, or
  // uncompressed items near enough to one another.
  struct Group {
    size_t first;
    size_t last;
    int64_t start;
    int64_t end;
  };
  std::vector<Group> groups;
  for (size_t first = 0; first < items.size();) {
    const int64_t start = items[first].offset;
    int64_t end = start + items[first].size;
    size_t last = first + 1;
    while (!items[first].compressed && last < items.size() && !items[last].compressed &&
           items[last].offset <= end + kLargestGap &&
           std::max(end, items[last].offset + items[last].size) - start <= kReadBytes) {
      end = std::max(end, items[last].offset + items[last].size);
      ++last;
    }
    groups.push_back({first, last, start, end});
    first = last;
  }

  // Compressed items are expanded through the current item, on this thread,
  // before any other thread reads.
  platform::MemoryStream expanded;
  std::vector<size_t> reads;  // the groups of uncompressed items
  for (size_t group = 0; group < groups.size(); ++group) {
    const StoredItem& item = items[groups[group].first];
    if (!item.compressed) {
      reads.push_back(group);
      continue;
    }
    itemIndex_ = item.index;
    expanded.SetSize(0);
    GetItem(expanded);
    visit(item.index, expanded.View());
  }
  if (reads.empty()) return;
  dataFile_->PrepareReadsAt();

  // Each thread takes the next group not taken yet, reads it into its own
  // buffer and visits its items, until none is left or one failed.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto work = [&] {
    std::unique_ptr<uint8_t[]> buffer;
    int64_t bufferSize = 0;
    try {
      for (size_t taken = next++; taken < reads.size() && !failed; taken = next++) {
        const Group& range = groups[reads[taken]];
        const int64_t size = range.end - range.start;
        if (size > bufferSize) {
          bufferSize = std::max(size, std::min(kReadBytes, dataSize_));
          buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(bufferSize));
        }
        if (size > 0 && dataFile_->ReadFromFileAt(buffer.get(), size, range.start) != size) {
          RaiseNotValidIndex();
        }
        for (size_t i = range.first; i < range.last; ++i) {
          const auto* item =
              reinterpret_cast<const char*>(buffer.get() + (items[i].offset - range.start));
          visit(items[i].index, std::string_view(item, static_cast<size_t>(items[i].size)));
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> helpers;
  const size_t helpersWanted =
      std::min(reads.size(), static_cast<size_t>(std::max(threads, 1))) - 1;
  for (size_t i = 0; i < helpersWanted; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads do the same work
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qdb
