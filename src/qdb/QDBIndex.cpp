// Loading the index of a database file into the two key lists, and writing
// it back (or releasing it) when the file is closed.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "platform/Collation.h"
#include "platform/Exceptions.h"
#include "platform/FileAccess.h"
#include "platform/writeback/ReplacementLock.h"
#include "qdb/BFStream.h"
#include "qdb/FileErrors.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/Unpacking.h"

namespace qdb {

namespace {

// Tries at winning the lock on the file the name stands for before the
// file counts as in use: each failure means another writer replaced it.
constexpr int kLockAttempts = 20;

// The buffer the index is written back through.
constexpr int64_t kIndexWriteBuffer = 32768;

// A path that opens the held database file itself again: the handle's own
// where the system has one, else the name (which the held lock keeps for
// this file, as no writer can replace it meanwhile).
std::string HeldFilePath(const platform::OsFile& held, const std::string& fileName) {
  std::string path = held.HandlePath();
  return path.empty() ? fileName : path;
}

}  // namespace

void TQDB::ReportProgress(int64_t step) {
  progress_.Step(step, [this](TPercentage percent, TProgressOrigin kind) {
    if (ProgressUpdate) ProgressUpdate(*this, percent, kind);
  });
}

void TQDB::LoadIndex() {
  if (platform::IsFileReadOnly(fileName_)) SetReadOnly(true);
  // Each writer writes back its own index, so a second one would drop the
  // first one's items: hold the file from opening to closing. A writer that
  // closes renames a new file over the name, so a lock won on the file that
  // was opened before that rename holds a file that is no longer the
  // database: open the name again and lock anew.
  {
    // Not while another writer lets go of the file to put its new one in place.
    const platform::ReplacementLock replacing(fileName_);
    for (int attempt = 0;; ++attempt) {
      const int error = Env().Open(lockHandle_, fileName_, platform::OpenMode::ReadOnly);
      if (error != 0) RaiseOsFileError(error, fileName_);
      if (lockHandle_.Lock(!readOnly_) != 0) RaiseFileError(kFileErrorInUse, {}, fileName_);
      if (lockHandle_.IsFileAt(fileName_)) break;
      lockHandle_.Close();
      if (attempt == kLockAttempts) RaiseFileError(kFileErrorInUse, {}, fileName_);
    }
  }

  const TUnpackResult unpacked = UnpackFile(
      lockHandle_, fileName_, [this](const TDigest& stored) { return CheckPassword(stored); },
      working_, readOnly_);
  dataSize_ = unpacked.DataSize;
  dataOffset_ = unpacked.DataOffset;
  if (unpacked.DataInPlace) {
    // A file that is only read needs no working copy of its data section.
    dataInPlace_ = true;
    try {
      dataFile_ = std::make_unique<TDataFile>(
          Env(), fileName_,
          TDataFile::ReadOnlySection{HeldFilePath(lockHandle_, fileName_), unpacked.DataOffset,
                                     unpacked.DataSize});
    } catch (const EQDBFileError&) {
      // The held file cannot be opened again (no /proc, say): it is read
      // from a copy, through the handle that holds it.
      CopyDataToWorkingFile();
    }
  } else {
    dataFile_ = std::make_unique<TDataFile>(Env(), working_.DataName);
  }

  try {
    TBFStream index(Env(), working_.IndexName, -1, platform::OpenMode::ReadOnly);
    int32_t entries = 0;
    if (!index.ReadInteger(entries)) RaiseNotValidIndex();
    progress_.Start(entries, TProgressOrigin::poOpening);
    // Every entry takes at least its zero byte and three integers.
    if (entries < 0 || entries > (unpacked.IndexSize - kLengthSize) / kEntryOverhead) {
      RaiseNotValidIndex();
    }
    mainIndex_.SetCapacity(entries);
    mainIndex_.SetSorted(false);
    indexBytes_ = kLengthSize;
    std::string key;
    for (int32_t k = 1; k <= entries; ++k) {
      // A key beyond the format's 255 characters is a damaged index: cutting
      // it would rename the item and write it back renamed.
      if (!index.ReadString(key) || key.size() > static_cast<size_t>(kMaxKeyLength)) {
        RaiseNotValidIndex();
      }
      auto entry = std::make_unique<TIndex>();
      if (!index.ReadInteger(entry->Offset) || !index.ReadInteger(entry->StoredSize) ||
          !index.ReadInteger(entry->Flags)) {
        RaiseNotValidIndex();
      }
      indexBytes_ += static_cast<int64_t>(key.size()) + kEntryOverhead;
      try {
        if ((entry->Flags & TIndex::kInternal) != 0) {
          internalItemIndex_ = internalIndex_.Add(key, std::move(entry));
        } else {
          itemIndex_ = mainIndex_.Add(key, std::move(entry));
        }
      } catch (const std::exception&) {
        mainIndex_.EmptyAndClear();
        mainIndex_.SetSorted(true);
        internalIndex_.EmptyAndClear();
        throw EQDBIndexError(platform::FormatMessage(kMsgNoMemoryForIndex, fileName_));
      }
      ReportProgress(k);
    }
    itemIndex_ = 0;
    internalItemIndex_ = 0;
    count_ = mainIndex_.Count();
    // The file holds the ordinary keys in descending order.
    mainIndex_.Reverse();
    progress_.End([this](TPercentage percent, TProgressOrigin kind) {
      if (ProgressUpdate) ProgressUpdate(*this, percent, kind);
    });
  } catch (const std::bad_alloc&) {
    RaiseNotValidIndex();
  } catch (const EQDBListError&) {
    RaiseNotValidIndex();
  }
}

void TQDB::EnsureKeyOrder() {
  const bool caseSensitive = mainIndex_.CaseSensitive();
  const int32_t n = mainIndex_.Count();
  bool ordered = true;
  std::string previous;
  std::string key;
  for (int32_t i = 0; i < n && ordered; ++i) {
    key = mainIndex_.Strings(i);
    if (i > 0 && platform::CompareKeys(previous, key, caseSensitive) >= 0) ordered = false;
    previous.swap(key);
  }
  if (ordered) return;

  // A writer with another collation stored another order: sort once, so the
  // binary search finds every key.
  std::vector<std::pair<std::string, std::unique_ptr<TIndex>>> entries;
  entries.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    entries.emplace_back(mainIndex_.Strings(i), std::unique_ptr<TIndex>(mainIndex_.Objects(i)));
  }
  mainIndex_.Clear();
  std::stable_sort(entries.begin(), entries.end(), [caseSensitive](const auto& a, const auto& b) {
    return platform::CompareKeys(a.first, b.first, caseSensitive) < 0;
  });
  for (size_t i = 1; i < entries.size(); ++i) {
    if (platform::CompareKeys(entries[i - 1].first, entries[i].first, caseSensitive) == 0) {
      RaiseNotValidIndex();
    }
  }
  mainIndex_.SetSorted(false);
  for (auto& [entryKey, entry] : entries) mainIndex_.Add(entryKey, std::move(entry));
  mainIndex_.SetSorted(true);
  keysResorted_ = true;
}

void TQDB::WriteIndex() {
  // Written over the index working file itself: a failure from here on fails
  // the close, and the database file is replaced only by a complete new one.
  TNamedFile target{platform::OsFile(), working_.IndexName};
  int error = Env().Open(target.File, working_.IndexName, platform::OpenMode::ReadWrite);
  if (error == 0) error = target.File.Truncate(0);
  if (error != 0) RaiseOsFileError(error, working_.IndexName);
  TBFStream out(std::move(target), kIndexWriteBuffer);
  out.WriteInteger(mainIndex_.Count() + internalIndex_.Count());
  const auto writeLast = [&out](TIndexList& list) {
    const int32_t last = list.Count() - 1;
    const TIndex* entry = list.Objects(last);
    out.WriteString(list.Strings(last));
    out.WriteInteger(entry->Offset);
    out.WriteInteger(entry->StoredSize);
    out.WriteInteger(entry->Flags);
    list.FreeAndDelete(last);
  };
  // Taking the last entry first writes each group in descending key order.
  while (internalIndex_.Count() > 0) writeLast(internalIndex_);
  for (int64_t i = 0; mainIndex_.Count() > 0; ++i) {
    ReportProgress(i);
    writeLast(mainIndex_);
  }
  out.Close();
}

void TQDB::ReleaseIndex() {
  internalIndex_.EmptyAndClear();
  for (int64_t i = 0; mainIndex_.Count() > 0; ++i) {
    ReportProgress(i);
    mainIndex_.FreeAndDelete(mainIndex_.Count() - 1);
  }
}

}  // namespace qdb
