// Compaction of an open TQDB: the data section only ever grows (deleted and
// replaced items keep their bytes), so this drops the bytes no entry refers
// to. The bytes move down inside the data working file and the smaller
// section reaches the database file by the ordinary write-back, which puts a
// complete new file in place of the old one.
#include <algorithm>
#include <vector>

#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace qdb {

namespace {

// A stretch of the data section that entries refer to, and where it goes.
struct TRun {
  int64_t From = 0;
  int64_t Size = 0;
  int64_t To = 0;
};

// The entry and the offset it gets once its run has moved.
struct TMovedEntry {
  TIndex* Entry = nullptr;
  int64_t NewOffset = 0;
};

bool Inside(const TIndex& entry, int64_t dataSize) {
  return entry.Offset >= 0 && entry.StoredSize >= 0 &&
         static_cast<int64_t>(entry.Offset) + entry.StoredSize <= dataSize;
}

// Merges the referenced stretches of `entries`, in ascending order, into
// runs laid end to end from offset 0; entries that overlap or share bytes
// stay in one run, so their bytes keep their order and overlap.
std::vector<TRun> PlanRuns(std::vector<TIndex*>& entries, std::vector<TMovedEntry>& moved) {
  std::sort(entries.begin(), entries.end(),
            [](const TIndex* a, const TIndex* b) { return a->Offset < b->Offset; });
  std::vector<TRun> runs;
  int64_t end = -1;  // of the last run in the old section
  for (TIndex* entry : entries) {
    const int64_t from = entry->Offset;
    if (runs.empty() || from > end) {
      const int64_t to = runs.empty() ? 0 : runs.back().To + runs.back().Size;
      runs.push_back(TRun{from, 0, to});
      end = from;
    }
    end = std::max(end, from + entry->StoredSize);
    TRun& run = runs.back();
    run.Size = end - run.From;
    moved.push_back(TMovedEntry{entry, run.To + (from - run.From)});
  }
  return runs;
}

}  // namespace

int64_t TQDB::UnreferencedBytes() const {
  std::vector<TIndex*> entries;
  for (int32_t i = 0; i < mainIndex_.Count(); ++i) entries.push_back(mainIndex_.Objects(i));
  for (int32_t i = 0; i < internalIndex_.Count(); ++i) {
    entries.push_back(internalIndex_.Objects(i));
  }
  // Entries outside the section refer to none of its bytes.
  std::erase_if(entries, [this](const TIndex* entry) { return !Inside(*entry, dataSize_); });
  std::vector<TMovedEntry> moved;
  int64_t referenced = 0;
  for (const TRun& run : PlanRuns(entries, moved)) referenced += run.Size;
  return dataSize_ - referenced;
}

void TQDB::Compact() {
  RequireOpen();
  if (readOnly_) return WarnReadOnlyOrRaise();
  std::vector<TIndex*> entries;
  for (int32_t i = 0; i < mainIndex_.Count(); ++i) entries.push_back(mainIndex_.Objects(i));
  for (int32_t i = 0; i < internalIndex_.Count(); ++i) {
    entries.push_back(internalIndex_.Objects(i));
  }
  for (const TIndex* entry : entries) {
    if (!Inside(*entry, dataSize_)) RaiseNotValidIndex();
  }
  std::vector<TMovedEntry> moved;
  const std::vector<TRun> runs = PlanRuns(entries, moved);
  const int64_t newSize = runs.empty() ? 0 : runs.back().To + runs.back().Size;
  if (newSize == dataSize_) return;
  try {
    // Runs move down in ascending order, each piece to below where it was
    // read, so no byte is overwritten before it has moved.
    std::vector<uint8_t> buffer(1 << 20);
    for (const TRun& run : runs) {
      for (int64_t done = 0; run.To != run.From && done < run.Size;) {
        const int64_t piece = std::min<int64_t>(run.Size - done, buffer.size());
        dataFile_->Seek(run.From + done, platform::SeekOrigin::Begin);
        dataFile_->ReadBuffer(buffer.data(), piece);
        dataFile_->Seek(run.To + done, platform::SeekOrigin::Begin);
        dataFile_->WriteBuffer(buffer.data(), piece);
        done += piece;
      }
    }
    dataFile_->SetSize(newSize);
  } catch (...) {
    // The working file is half moved: it must never be written back.
    Abandon();
    fileName_.clear();
    throw;
  }
  for (const TMovedEntry& entry : moved)
    entry.Entry->Offset = static_cast<int32_t>(entry.NewOffset);
  dataSize_ = newSize;
}

}  // namespace qdb
