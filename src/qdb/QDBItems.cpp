// Adding and fetching the items of an open TQDB.
#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "qdb/FileErrors.h"
#include "qdb/Packing.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/blocks/Compression.h"

namespace qdb {

namespace {

// The most stored bytes an item of `size` bytes can take: compressed, each
// block of 32768 bytes may grow by its length field and its kind byte.
int64_t WorstStoredSize(int64_t size, bool compressed) {
  if (!compressed) return size;
  const int64_t blocks = (size + kCompressionBlockSize - 1) / kCompressionBlockSize;
  return size + blocks * 3;
}

// A new unprotected database is written in place: its data working file
// becomes the new database file itself, beside the old one, so that closing
// need not copy the data section again. Where no such file can be made the
// working file in the temporary folder stays.
void WriteDataInPlace(const std::string& fileName, TWorkingFiles& files,
                      std::unique_ptr<TDataFile>& dataFile) {
  platform::OsFile holder;
  const std::string name = BeginFileInPlace(*files.Env, fileName, holder);
  if (name.empty()) return;
  std::unique_ptr<TDataFile> inPlace;
  try {
    inPlace = std::make_unique<TDataFile>(*files.Env, name, kInPlaceDataOffset, true);
  } catch (...) {
    platform::DeleteFile(name);
    return;
  }
  dataFile.swap(inPlace);
  inPlace.reset();
  platform::DeleteFile(files.DataName);
  files.DataName = name;
  files.DataHolder = std::move(holder);
  files.DataInPlace = true;
}

}  // namespace

int64_t TQDB::AppendPosition() {
  if (!working_.DataInPlace && password_.empty() && dataSize_ == 0 && dataFile_->Size() == 0) {
    WriteDataInPlace(fileName_, working_, dataFile_);
  }
  const int64_t offset = dataFile_->Seek(0, platform::SeekOrigin::End);
  if (offset < 0) RaiseFileError(kFileErrorText, kMsgNotValid, fileName_);
  return offset;
}

void TQDB::SetItemIndex(int32_t index) {
  if (mainIndex_.Count() == 0) return WarnNoDataOrRaise();
  if (index < 0 || index > count_ - 1) return WarnOutOfBoundsOrRaise();
  itemIndex_ = index;
  Notify(OnNavigate);
}

std::string TQDB::KeyAtPosition(int32_t index) {
  if (mainIndex_.Count() == 0) {
    WarnNoDataOrRaise();
    return {};
  }
  return mainIndex_.Strings(index);
}

void TQDB::AddItem(platform::Stream& stream, std::string_view key) {
  RequireOpen();
  stream.SetPosition(0);
  if (readOnly_) {
    WarnReadOnlyOrRaise();
    stream.SetPosition(0);
    return;
  }
  key = key.substr(0, key.find('\0'));
  if (key.size() > static_cast<size_t>(kMaxKeyLength)) {
    throw EQDBIndexError(platform::FormatMessage(kMsgKeyTooLong, key.substr(0, 40)));
  }
  const int64_t size = stream.Size();
  const int64_t offset = AppendPosition();
  // The format's fields are 32-bit: refuse what would not fit before writing.
  const int64_t entryBytes = static_cast<int64_t>(key.size()) + kEntryOverhead;
  if (offset + WorstStoredSize(size, compression_) > kMaxFieldValue ||
      indexBytes_ + entryBytes > kMaxFieldValue) {
    throw EQDBIndexError(platform::FormatMessage(kMsgTooLarge, fileName_));
  }

  auto created = std::make_unique<TIndex>();
  TIndex* entry = created.get();
  entry->Offset = static_cast<int32_t>(offset);
  int32_t position = 0;
  try {
    position = mainIndex_.Add(key, std::move(created));
  } catch (const EQDBListError& e) {
    if (e.Message() == kMsgDuplicateKey) throw EQDBIndexError(std::string(kMsgDuplicateKey));
    throw EQDBIndexError(platform::FormatMessage(kMsgNoMemoryForIndex, fileName_));
  } catch (const std::bad_alloc&) {
    throw EQDBIndexError(platform::FormatMessage(kMsgNoMemoryForIndex, fileName_));
  }
  itemIndex_ = position;
  try {
    cache_.Store(stream, key);
    stream.SetPosition(0);
    int64_t stored = 0;
    if (compression_) {
      stored = CompressStream(stream, *dataFile_);
      entry->Flags |= TIndex::kCompressed;
    } else {
      stored = dataFile_->CopyFrom(stream, 0);
      entry->Flags &= ~TIndex::kCompressed;
    }
    entry->StoredSize = static_cast<int32_t>(stored);
    dataSize_ = offset + stored;
  } catch (...) {
    // No entry may point at bytes that were never written.
    mainIndex_.FreeAndDelete(position);
    cache_.Remove(key);
    itemIndex_ = std::min(itemIndex_, std::max(0, mainIndex_.Count() - 1));
    try {
      dataFile_->SetSize(offset);
    } catch (...) {
      // The tail stays as unreferenced bytes of the data section.
    }
    dataSize_ = dataFile_->Size();
    stream.SetPosition(0);
    throw;
  }
  indexBytes_ += entryBytes;
  count_ = mainIndex_.Count();
  Notify(OnAdded);
  Notify(OnNavigate);
  stream.SetPosition(0);
}

void TQDB::PrefetchItemsFrom(int32_t first) {
  // A batch small enough that it costs little memory, large enough that the
  // items of a section stored near key order come in a few calls.
  constexpr size_t kBatchItems = 256;
  constexpr int64_t kBatchBytes = 1 << 20;
  std::vector<TDataFile::Span> spans;
  int64_t bytes = 0;
  for (int32_t i = first; i < count_ && spans.size() < kBatchItems; ++i) {
    const TIndex& entry = *mainIndex_.Objects(i);
    // A damaged entry is left to fail when its item is fetched.
    if (entry.Offset < 0 || entry.StoredSize <= 0 ||
        static_cast<int64_t>(entry.Offset) + entry.StoredSize > dataSize_) {
      continue;
    }
    // A large item is read on its own, straight into its stream.
    if (bytes + entry.StoredSize > kBatchBytes) break;
    spans.push_back({entry.Offset, entry.StoredSize});
    bytes += entry.StoredSize;
  }
  if (spans.size() > 1) dataFile_->Prefetch(std::move(spans));
}

void TQDB::GetItem(platform::MemoryStream& stream) {
  RequireOpen();
  if (count_ == 0) return WarnNoDataOrRaise();
  try {
    stream.SetPosition(0);
    const std::string key = KeyAtPosition(itemIndex_);
    int32_t cached = 0;
    if (cache_.Find(key, cached)) {
      cache_.Retrieve(stream, cached);
    } else {
      const TIndex& entry = SeekCurrentItem();
      int64_t itemSize = entry.StoredSize;
      if ((entry.Flags & TIndex::kCompressed) != 0) {
        itemSize = ExpandStream(*dataFile_, stream, entry.StoredSize, itemSizeLimit_);
      } else if (entry.StoredSize > itemSizeLimit_) {
        RaiseItemTooLarge();
      } else if (entry.StoredSize > 0) {
        // Read straight into the stream's bytes, which need no clearing
        // first; a longer stream keeps its tail.
        uint8_t* room = stream.BeginWrite(entry.StoredSize);
        dataFile_->ReadBuffer(room, entry.StoredSize);
        stream.EndWrite(entry.StoredSize);
      }
      stream.SetPosition(0);
      if (stream.Size() == itemSize) {
        cache_.Store(stream, key);
      } else {
        // The cache keeps the item, never the caller's tail after it.
        platform::MemoryStream item;
        item.WriteBuffer(stream.Data(), itemSize);
        cache_.Store(item, key);
      }
    }
    stream.SetPosition(0);
  } catch (const EQDBError& e) {
    if (dynamic_cast<const EQDBNoData*>(&e) != nullptr) throw;
    if (dynamic_cast<const EQDBItemTooLarge*>(&e) != nullptr) RaiseItemTooLarge();
    RaiseNotValidIndex();
  } catch (const std::exception&) {
    RaiseNotValidIndex();
  }
}

const TIndex& TQDB::SeekCurrentItem() {
  const TIndex& entry = *mainIndex_.Objects(itemIndex_);
  if (entry.Offset < 0 || entry.StoredSize < 0 ||
      static_cast<int64_t>(entry.Offset) + entry.StoredSize > dataSize_) {
    RaiseNotValidIndex();
  }
  if (dataFile_->Seek(entry.Offset, platform::SeekOrigin::Begin) != entry.Offset) {
    RaiseNotValidIndex();
  }
  dataFile_->ExpectRead(entry.StoredSize);
  // The second of items fetched in key order starts a batch read ahead.
  if (itemIndex_ == lastFetched_ + 1 && !dataFile_->Prefetched(entry.Offset, entry.StoredSize)) {
    PrefetchItemsFrom(itemIndex_);
  }
  lastFetched_ = itemIndex_;
  return entry;
}

bool TQDB::InternalItemExists(std::string_view key) {
  int32_t found = 0;
  if (!internalIndex_.Find(key, found)) return false;
  internalItemIndex_ = found;
  return true;
}

bool TQDB::GetInternalFlag(std::string_view key) {
  if (!InternalItemExists(key)) {
    throw EQDBBadKey(platform::FormatMessage(kMsgBadKey, key));
  }
  const TIndex& entry = *internalIndex_.Objects(internalItemIndex_);
  if (entry.StoredSize != 1) return false;
  RequireOpen();
  // An entry outside the data section reads as no byte: false.
  if (entry.Offset < 0 || entry.Offset >= dataSize_) return false;
  uint8_t value = 0;
  try {
    if (dataFile_->Seek(entry.Offset, platform::SeekOrigin::Begin) != entry.Offset ||
        dataFile_->Read(&value, 1) != 1) {
      return false;
    }
  } catch (const std::exception&) {
    RaiseNotValidIndex();
  }
  return value == 1;
}

std::string TQDB::KeyAt(int32_t index) const {
  return mainIndex_.Strings(index);
}

TIndex TQDB::EntryAt(int32_t index) const {
  return *mainIndex_.Objects(index);
}

int32_t TQDB::IndexOfKey(std::string_view key) const {
  int32_t found = 0;
  return mainIndex_.Find(key, found) ? found : -1;
}

}  // namespace qdb
