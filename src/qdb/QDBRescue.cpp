#include "qdb/QDBRescue.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/Collation.h"
#include "platform/Exceptions.h"
#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/SectionIO.h"
#include "qdb/blocks/Compression.h"
#include "qdb/blocks/IndexList.h"

namespace qdb {

// A record: its 16-bit length, then a block the encoder writes no longer than this.
constexpr int kLargestRecord = kCompressionBlockSize + 1;

struct TExpansion {
  uint8_t Block[kLargestRecord];
  uint8_t Output[kCompressionBlockSize];
};

namespace {

// Expands the block record at `at`, which must end by `limit`: the bytes it
// takes, with `produced` set, or nothing when no record the encoder writes
// stands there.
std::optional<int64_t> ExpandRecord(TSectionReader& reader, int64_t at, int64_t limit,
                                    TExpansion& work, uint16_t& produced) {
  // The length and the block's first byte first: most places hold no record.
  uint8_t header[3];
  if (limit - at < 3 || reader.Read(at, header, 3) != 3) return std::nullopt;
  const int length = header[0] | header[1] << 8;
  if (length < 2 || length > kLargestRecord || limit - at - 2 < length) return std::nullopt;
  if (header[2] != kStoredBlock && header[2] != kEncodedBlock) return std::nullopt;
  if (reader.Read(at + 2, work.Block, static_cast<size_t>(length)) != static_cast<size_t>(length))
    return std::nullopt;
  try {
    produced = ExpandBlock(work.Block, length, work.Output);
  } catch (const EQDBFileError&) {
    return std::nullopt;
  }
  if (produced == 0) return std::nullopt;
  return 2 + length;
}

// Passes the bytes of the item stored at [offset, offset + size) to `use`,
// expanded when `compressed`, in pieces; false when its records are not
// sound, when it would expand beyond what an item may hold, or when `use`
// returns false.
template <typename Use>
bool StreamItem(TSectionReader& reader, int64_t offset, int64_t size, bool compressed,
                int64_t largest, Use&& use) {
  if (!compressed) {
    uint8_t piece[65536];
    for (int64_t at = offset; at < offset + size;) {
      const auto want = static_cast<size_t>(std::min<int64_t>(sizeof piece, offset + size - at));
      if (reader.Read(at, piece, want) != want) return false;
      if (!use(piece, want)) return false;
      at += static_cast<int64_t>(want);
    }
    return true;
  }
  auto work = std::make_unique<TExpansion>();
  int64_t expanded = 0;
  for (int64_t at = offset; at < offset + size;) {
    uint16_t produced = 0;
    const auto taken = ExpandRecord(reader, at, offset + size, *work, produced);
    if (!taken) return false;
    expanded += produced;
    if (expanded > largest) return false;
    if (!use(work->Output, produced)) return false;
    at += *taken;
  }
  return true;
}

bool ReadInt32(TSectionReader& reader, int64_t at, int32_t& value) {
  uint8_t bytes[4];
  if (reader.Read(at, bytes, 4) != 4) return false;
  value = GetInt32(bytes);
  return true;
}

// The last index marker at or after `from` whose length field makes its
// index section end with the file; -1 when there is none.
int64_t FindIndexMarker(TSectionReader& file, int64_t from) {
  const std::string_view marker = kIndexMarker;
  std::vector<uint8_t> chunk(65536 + kMarkerSize + kLengthSize);
  for (int64_t end = file.Size(); end > from;) {
    const int64_t begin = std::max<int64_t>(from, end - 65536);
    const size_t got = file.Read(begin, chunk.data(),
                                 static_cast<size_t>(file.Size() - begin) < chunk.size()
                                     ? static_cast<size_t>(file.Size() - begin)
                                     : chunk.size());
    for (int64_t i = std::min<int64_t>(end - begin, static_cast<int64_t>(got)) - 1; i >= 0; --i) {
      const auto at = static_cast<size_t>(i);
      if (at + kMarkerSize + kLengthSize > got ||
          std::memcmp(chunk.data() + at, marker.data(), kMarkerSize) != 0) {
        continue;
      }
      const int64_t length = GetInt32(chunk.data() + at + kMarkerSize);
      if (begin + i + kMarkerSize + kLengthSize + length == file.Size()) return begin + i;
    }
    end = begin;
  }
  return -1;
}

std::string ScannedKey(int64_t offset) {
  std::string digits = std::to_string(offset);
  return "rescued-" + std::string(10 - std::min<size_t>(digits.size(), 10), '0') + digits;
}

}  // namespace

TRescue::TRescue(const std::string& fileName, const TRescueOptions& options)
    : fileName_(fileName), form_(options.Form), work_(std::make_unique<TExpansion>()) {
  int64_t fileSize = 0;
  platform::Env& env = options.Env != nullptr ? *options.Env : platform::Env::Default();
  if (const int error = env.OpenRegular(file_, fileName, fileSize); error != 0) {
    RaiseOsFileError(error, fileName);
  }
  // The whole file as one section, to read its fixed fields.
  TSectionReader whole(file_, 0, fileSize, fileSize, std::nullopt, fileName);
  uint8_t field[kMarkerSize];
  const auto fieldIs = [&](int64_t at, std::string_view text) {
    return whole.Read(at, field, kMarkerSize) == kMarkerSize &&
           std::string_view(reinterpret_cast<const char*>(field), kMarkerSize) == text;
  };
  if (!fieldIs(0, kSignature)) RaiseNotValid(fileName);

  std::optional<TDigest> key;
  int64_t lengthAt = kMarkerSize;
  if (fieldIs(kMarkerSize, kPasswordMarker)) {
    if (!options.Password) throw EQDBInvalidPW(std::string(kMsgInvalidPassword));
    key = PasswordKey(*options.Password);
    std::array<uint8_t, kDigestSize> stored{};
    if (whole.Read(2 * kMarkerSize, stored.data(), kDigestSize) != kDigestSize ||
        TDigest(stored) != StoredDigest(*key)) {
      throw EQDBInvalidPW(std::string(kMsgInvalidPassword));
    }
    lengthAt = 2 * kMarkerSize + static_cast<int64_t>(kDigestSize);
  }
  const int64_t dataOffset = lengthAt + kLengthSize;
  const int64_t readable = std::max<int64_t>(fileSize - dataOffset, 0);
  int32_t declared = -1;
  ReadInt32(whole, lengthAt, declared);

  // Where the index stands: after the data section its length names, or,
  // when no marker stands there, at the last index marker whose index
  // section ends with the file; failing both, after the data section as
  // named, behind a damaged marker.
  int64_t dataSize = -1;
  int64_t indexAt = -1;
  bool markerSound = false;
  if (declared >= 0 && declared <= readable && fieldIs(dataOffset + declared, kIndexMarker)) {
    dataSize = declared;
    indexAt = dataOffset + declared;
    markerSound = true;
  } else {
    indexAt = FindIndexMarker(whole, dataOffset);
    if (indexAt >= 0) {
      dataSize = indexAt - dataOffset;
      markerSound = true;
    }
    if (indexAt < 0 && declared >= 0 && declared <= readable) {
      dataSize = declared;
      indexAt = dataOffset + declared;
    }
  }
  damaged_ = !markerSound || dataSize != declared;
  const bool dataEndKnown = dataSize >= 0;
  if (!dataEndKnown) dataSize = readable;
  data_ = std::make_unique<TSectionReader>(
      file_, dataOffset, dataSize, declared > dataSize ? declared : dataSize, key, fileName);

  bool indexRead = false;
  if (indexAt >= 0 && indexAt + kMarkerSize + kLengthSize <= fileSize) {
    int32_t indexLength = -1;
    ReadInt32(whole, indexAt + kMarkerSize, indexLength);
    const int64_t indexStart = indexAt + kMarkerSize + kLengthSize;
    const bool lengthSound = indexLength >= kLengthSize && indexStart + indexLength == fileSize;
    const int64_t available = fileSize - indexStart;
    TSectionReader index(file_, indexStart, lengthSound ? indexLength : available,
                         lengthSound ? indexLength : available, key, fileName);
    // In a file cut short, the length field still tells how long the index was.
    const int64_t claimed = indexLength > available ? indexLength : available;
    indexRead = ReadIndex(index, dataSize, claimed) && lengthSound && markerSound;
  }
  if (!indexRead) damaged_ = true;
  indexSound_ = indexRead;

  // With the index read whole, the bytes no entry covers are deleted items:
  // only a damaged index sends the scan over them.
  if (!indexSound_ && form_ != nullptr) {
    scanned_ = true;
    std::vector<std::pair<int64_t, int64_t>> covered;
    for (const auto* list : {&items_, &internalItems_}) {
      for (const auto& item : *list)
        covered.emplace_back(item.Offset, item.Offset + item.StoredSize);
    }
    std::sort(covered.begin(), covered.end());
    int64_t at = 0;
    for (const auto& [begin, end] : covered) {
      if (begin > at) Scan(at, begin, true);
      at = std::max(at, end);
    }
    if (at < dataSize) Scan(at, dataSize, dataEndKnown);
    items_.insert(items_.end(), scannedItems_.begin(), scannedItems_.end());
  }

  const auto rescued = static_cast<int64_t>(items_.size());
  if (indexedItems_ && rescued < *indexedItems_) damaged_ = true;
  lost_ = indexedItems_ ? std::max<int64_t>(*indexedItems_ - rescued, 0) : rejected_;
}

TRescue::~TRescue() = default;

bool TRescue::ReadIndex(TSectionReader& index, int64_t dataSize, int64_t claimedSize) {
  int32_t count = 0;
  if (!ReadInt32(index, 0, count)) return false;
  // Entries that fit the index as it was: the count is believed, though
  // only those the file still holds can be read.
  const bool countSound =
      count >= 0 && count <= (claimedSize - kLengthSize) / static_cast<int64_t>(kEntryOverhead);
  struct TEntry {
    std::string Key;
    TIndex Entry;
  };
  std::vector<TEntry> entries;
  int64_t at = kLengthSize;
  bool whole = countSound;
  for (int64_t k = 0; !countSound || k < count; ++k) {
    // The key up to its zero byte, then the entry's three integers.
    uint8_t bytes[kMaxKeyLength + 1 + 12];
    const size_t got = index.Read(at, bytes, sizeof bytes);
    const auto* zero = static_cast<const uint8_t*>(std::memchr(bytes, 0, got));
    const size_t keyLength = zero != nullptr ? static_cast<size_t>(zero - bytes) : got;
    if (zero == nullptr || keyLength > static_cast<size_t>(kMaxKeyLength) ||
        got < keyLength + kEntryOverhead) {
      whole = false;
      break;
    }
    TEntry e;
    e.Key.assign(reinterpret_cast<const char*>(bytes), keyLength);
    e.Entry.Offset = GetInt32(bytes + keyLength + 1);
    e.Entry.StoredSize = GetInt32(bytes + keyLength + 5);
    e.Entry.Flags = GetInt32(bytes + keyLength + 9);
    entries.push_back(std::move(e));
    at += static_cast<int64_t>(keyLength) + kEntryOverhead;
  }

  int64_t internalEntries = 0;
  bool caseSensitive = false;
  for (const auto& e : entries) {
    if ((e.Entry.Flags & TIndex::kInternal) == 0) continue;
    ++internalEntries;
    if (platform::CompareKeys(e.Key, kCaseSensitiveKey, false) == 0 && e.Entry.StoredSize == 1 &&
        e.Entry.Offset >= 0 && e.Entry.Offset < dataSize) {
      uint8_t value = 0;
      caseSensitive = data_->Read(e.Entry.Offset, &value, 1) == 1 && value == 1;
    }
  }
  if (countSound) indexedItems_ = count - internalEntries;

  // A key met twice: the later entry is a damaged one.
  std::map<std::string, bool, std::function<bool(const std::string&, const std::string&)>> seen(
      [caseSensitive](const std::string& a, const std::string& b) {
        return platform::CompareKeys(a, b, caseSensitive) < 0;
      });
  std::map<std::string, bool, std::function<bool(const std::string&, const std::string&)>>
      seenInternal([](const std::string& a, const std::string& b) {
        return platform::CompareKeys(a, b, false) < 0;
      });
  for (const auto& e : entries) {
    const TIndex& entry = e.Entry;
    const bool internal = (entry.Flags & TIndex::kInternal) != 0;
    const bool inside = entry.Offset >= 0 && entry.StoredSize >= 0 &&
                        static_cast<int64_t>(entry.Offset) + entry.StoredSize <= data_->Size();
    if (!inside || !(internal ? seenInternal : seen).emplace(e.Key, true).second) {
      whole = false;
      continue;
    }
    // An internal item's bytes are bookkeeping: they are kept as stored.
    if (!internal &&
        !Proved(entry.Offset, entry.StoredSize, (entry.Flags & TIndex::kCompressed) != 0)) {
      continue;
    }
    (internal ? internalItems_ : items_)
        .push_back({e.Key, true, entry.Flags, entry.Offset, entry.StoredSize});
  }
  std::sort(items_.begin(), items_.end(), [caseSensitive](const auto& a, const auto& b) {
    return platform::CompareKeys(a.Key, b.Key, caseSensitive) < 0;
  });
  std::sort(internalItems_.begin(), internalItems_.end(), [](const auto& a, const auto& b) {
    return platform::CompareKeys(a.Key, b.Key, false) < 0;
  });
  return whole;
}

bool TRescue::Proved(int64_t offset, int64_t storedSize, bool compressed) {
  if (form_ == nullptr) {
    return StreamItem(*data_, offset, storedSize, compressed, kMaxFieldValue,
                      [](const uint8_t*, size_t) { return true; });
  }
  const auto proof = form_->StartProof();
  return StreamItem(*data_, offset, storedSize, compressed, form_->LargestItem(),
                    [&](const uint8_t* bytes, size_t n) {
                      proof->Feed(bytes, n);
                      return !proof->Failed();
                    }) &&
         proof->Whole();
}

bool TRescue::HeaderAt(int64_t at, int64_t to) {
  const TItemForm::TPeek peek = [&](int64_t offset, uint8_t* buffer, size_t count) {
    const auto n = static_cast<size_t>(std::clamp<int64_t>(to - at - offset, 0, count));
    return data_->Read(at + offset, buffer, n);
  };
  if (form_->HeaderEnd(peek, to - at)) return true;
  bool fullBlock = false;
  return CompressedItemEnd(at, to, fullBlock).has_value();
}

std::optional<int64_t> TRescue::CompressedItemEnd(int64_t at, int64_t to, bool& endsOnFullBlock) {
  TExpansion* work = work_.get();
  uint16_t produced = 0;
  auto taken = ExpandRecord(*data_, at, to, *work, produced);
  if (!taken) return std::nullopt;
  const uint8_t* first = work->Output;
  const size_t firstSize = produced;
  const TItemForm::TPeek peek = [&](int64_t offset, uint8_t* buffer, size_t count) {
    if (offset < 0 || static_cast<size_t>(offset) >= firstSize) return size_t{0};
    const size_t n = std::min(count, firstSize - static_cast<size_t>(offset));
    std::memcpy(buffer, first + offset, n);
    return n;
  };
  if (!form_->HeaderEnd(peek, static_cast<int64_t>(firstSize))) return std::nullopt;
  // Every block but an item's last encodes a full block of its bytes.
  // Beyond the largest item the chain is not one item's: it ends there.
  int64_t end = at + *taken;
  int64_t expanded = produced;
  while (produced == kCompressionBlockSize) {
    taken = expanded <= form_->LargestItem() - kCompressionBlockSize
                ? ExpandRecord(*data_, end, to, *work, produced)
                : std::nullopt;
    if (!taken) {
      endsOnFullBlock = true;
      return end;
    }
    end += *taken;
    expanded += produced;
  }
  endsOnFullBlock = false;
  return end;
}

void TRescue::Scan(int64_t from, int64_t to, bool toIsBoundary) {
  const auto take = [&](int64_t at, int64_t end, int32_t flags) {
    scannedItems_.push_back({ScannedKey(at), false, flags, at, end - at});
  };
  for (int64_t at = from; at < to;) {
    // A compressed item ends with its first block short of a full one;
    // one that ends on a full block is taken only where its end is known.
    bool fullBlock = false;
    if (const auto end = CompressedItemEnd(at, to, fullBlock)) {
      const bool endKnown = !fullBlock || (*end == to ? toIsBoundary : HeaderAt(*end, to));
      if (endKnown && Proved(at, *end - at, true)) {
        take(at, *end, TIndex::kCompressed);
      } else {
        ++rejected_;
      }
      // Each sound record is walked once: a run of them is one candidate.
      at = *end;
      continue;
    }
    const TItemForm::TPeek peek = [&](int64_t offset, uint8_t* buffer, size_t count) {
      const auto n = static_cast<size_t>(std::clamp<int64_t>(to - at - offset, 0, count));
      return data_->Read(at + offset, buffer, n);
    };
    const auto header = form_->HeaderEnd(peek, to - at);
    if (!header) {
      ++at;
      continue;
    }
    // An uncompressed item runs to where the next item begins; at the end
    // of what the file holds its end is not known.
    int64_t end = at + *header;
    while (end < to && !HeaderAt(end, to)) ++end;
    if ((end < to || toIsBoundary) && Proved(at, end - at, false)) {
      take(at, end, 0);
    } else {
      ++rejected_;
    }
    at = end;
  }
}

int64_t TRescue::ReadItem(const TRescuedItem& item, platform::Stream& sink) {
  int64_t passed = 0;
  const bool sound =
      StreamItem(*data_, item.Offset, item.StoredSize,
                 (item.Flags & TIndex::kCompressed) != 0 && (item.Flags & TIndex::kInternal) == 0,
                 form_ != nullptr ? form_->LargestItem() : kMaxFieldValue,
                 [&](const uint8_t* bytes, size_t n) {
                   sink.WriteBuffer(bytes, static_cast<int64_t>(n));
                   passed += static_cast<int64_t>(n);
                   return true;
                 });
  if (!sound) RaiseNotValid(fileName_);
  return passed;
}

}  // namespace qdb
