// The internal items of an open TQDB: bookkeeping stored in the file beside
// the ordinary items, found by key only.
#include <memory>

#include "platform/Exceptions.h"
#include "qdb/FileErrors.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"

namespace qdb {

// A missing key returns false and leaves value as it was. InternalItemExists also stores the
// position it found in internalItemIndex_, which the next step relies on.
bool TQDB::ReadInternalItem(std::string_view key, std::string& value) {
  RequireOpen();
  if (!InternalItemExists(key)) return false;
  const TIndex& entry = *internalIndex_.Objects(internalItemIndex_);
  // The sum is formed in 64 bits because two large 32-bit fields could overflow. With dataSize_
  // 100, offset 90 and size 10 pass, while size 11 is refused before any memory is set aside.
  if (entry.Offset < 0 || entry.StoredSize < 0 ||
      static_cast<int64_t>(entry.Offset) + entry.StoredSize > dataSize_) {
    RaiseNotValidIndex();
  }
  value.assign(static_cast<size_t>(entry.StoredSize), '\0');
  try {
    if (dataFile_->Seek(entry.Offset, platform::SeekOrigin::Begin) != entry.Offset ||
        dataFile_->Read(value.data(), entry.StoredSize) != entry.StoredSize) {
      RaiseNotValidIndex();
    }
  } catch (const EQDBIndexError&) {
    throw;
  } catch (const std::exception&) {
    RaiseNotValidIndex();
  }
  return true;
}

void TQDB::WriteInternalItem(std::string_view key, std::string_view value) {
  RequireOpen();
  if (readOnly_) return WarnReadOnlyOrRaise();
  key = key.substr(0, key.find('\0'));
  if (key.size() > static_cast<size_t>(kMaxKeyLength)) {
    throw EQDBIndexError(platform::FormatMessage(kMsgKeyTooLong, key.substr(0, 40)));
  }
  const bool replacing = InternalItemExists(key);
  const int64_t offset = AppendPosition();
  const int64_t entryBytes = replacing ? 0 : static_cast<int64_t>(key.size()) + kEntryOverhead;
  if (offset + static_cast<int64_t>(value.size()) > kMaxFieldValue ||
      indexBytes_ + entryBytes > kMaxFieldValue) {
    throw EQDBIndexError(platform::FormatMessage(kMsgTooLarge, fileName_));
  }
  try {
    dataFile_->WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
  } catch (...) {
    try {
      dataFile_->SetSize(offset);
    } catch (...) {
      // The tail stays as unreferenced bytes of the data section.
    }
    dataSize_ = dataFile_->Size();
    throw;
  }
  dataSize_ = offset + static_cast<int64_t>(value.size());
  // The bytes stand before any entry points at them; the old ones stay unreferenced.
  if (replacing) {
    TIndex& entry = *internalIndex_.Objects(internalItemIndex_);
    entry.Offset = static_cast<int32_t>(offset);
    entry.StoredSize = static_cast<int32_t>(value.size());
    entry.Flags = (entry.Flags & ~TIndex::kCompressed) | TIndex::kInternal;
    FollowCaseSensitivity();
    return;
  }
  auto entry = std::make_unique<TIndex>();
  entry->Offset = static_cast<int32_t>(offset);
  entry->StoredSize = static_cast<int32_t>(value.size());
  entry->Flags = TIndex::kInternal;
  try {
    internalItemIndex_ = internalIndex_.Add(key, std::move(entry));
  } catch (const std::exception&) {
    throw EQDBIndexError(platform::FormatMessage(kMsgNoMemoryForIndex, fileName_));
  }
  indexBytes_ += entryBytes;
  FollowCaseSensitivity();
}

bool TQDB::DeleteInternalItem(std::string_view key) {
  RequireOpen();
  if (readOnly_) {
    WarnReadOnlyOrRaise();
    return false;
  }
  if (!InternalItemExists(key)) return false;
  indexBytes_ -=
      static_cast<int64_t>(internalIndex_.Strings(internalItemIndex_).size()) + kEntryOverhead;
  internalIndex_.FreeAndDelete(internalItemIndex_);
  internalItemIndex_ = 0;
  FollowCaseSensitivity();
  return true;
}

}  // namespace qdb
