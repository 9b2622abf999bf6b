// Reading many items of an open TQDB in the order the data section stores
// them: the section goes through two buffers in large sequential reads, the
// next one read on a second thread while the caller looks at the items of
// the other, each uncompressed item handed over where it stands in the
// buffer, so that reading a whole file back costs about what copying it costs.
#include <algorithm>
#include <future>
#include <memory>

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

void TQDB::ReadItemsInStoredOrder(std::vector<int32_t> indices, const TStoredItemVisit& visit) {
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

  // Two buffers: the next group is read into one while the items of the
  // other are visited, so that reading and the caller's work overlap.
  struct Buffer {
    std::unique_ptr<uint8_t[]> bytes;
    int64_t size = 0;
  } buffers[2];
  const auto readGroup = [this, &groups, &buffers](size_t group) {
    const Group& range = groups[group];
    Buffer& buffer = buffers[group % 2];
    try {
      if (dataFile_->Seek(range.start, platform::SeekOrigin::Begin) != range.start) {
        RaiseNotValidIndex();
      }
      dataFile_->ReadBuffer(buffer.bytes.get(), range.end - range.start);
    } catch (const EQDBError&) {
      RaiseNotValidIndex();
    } catch (const std::exception&) {
      RaiseNotValidIndex();
    }
  };
  // Made room for on this thread, before any read into it starts.
  const auto makeRoom = [&](size_t group) {
    Buffer& buffer = buffers[group % 2];
    const int64_t size = groups[group].end - groups[group].start;
    if (size > buffer.size) {
      buffer.size = std::max(size, std::min(kReadBytes, dataSize_));
      buffer.bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(buffer.size));
    }
  };
  const auto readAhead = [&](size_t group) {
    return group < groups.size() && !items[groups[group].first].compressed;
  };

  platform::MemoryStream expanded;
  // Declared after the buffers: leaving early waits for a read under way.
  std::future<void> reading;
  for (size_t group = 0; group < groups.size(); ++group) {
    const Group& range = groups[group];
    if (items[range.first].compressed) {
      // Expanded through the current item: nothing is being read meanwhile.
      itemIndex_ = items[range.first].index;
      expanded.SetSize(0);
      GetItem(expanded);
      visit(items[range.first].index, expanded.View());
      continue;
    }
    if (reading.valid()) {
      reading.get();
    } else {
      makeRoom(group);
      readGroup(group);
    }
    if (readAhead(group + 1)) {
      makeRoom(group + 1);
      reading = std::async(std::launch::async, readGroup, group + 1);
    }
    const uint8_t* bytes = buffers[group % 2].bytes.get();
    for (size_t i = range.first; i < range.last; ++i) {
      const auto* item = reinterpret_cast<const char*>(bytes + (items[i].offset - range.start));
      visit(items[i].index, std::string_view(item, static_cast<size_t>(items[i].size)));
    }
  }
}

}  // namespace qdb
