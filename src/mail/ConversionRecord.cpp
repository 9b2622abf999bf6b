#include "mail/ConversionRecord.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/FileLayout.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/TextDigest.h"

namespace mail {

namespace {

// Writes the bytes lowest first by shifting, so the digest does not depend on the machine's byte
// order. The value 258 becomes 02 01 00 00.
void AppendInt32(std::string& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// Ten digits are enough for the largest int32_t, 2147483647. A larger ten-digit number is caught
// by the error of from_chars, and trailing characters by the comparison of the end pointer.
bool ParseCount(std::string_view text, int32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// A decimal key number as keys are written: digits only, no leading zero.
bool ParseKeyNumber(std::string_view text, int64_t& value) {
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// "first-last" ranges joined by commas, each after the one before.
bool ParseKeyRanges(std::string_view text, std::vector<ConversionRecord::KeyRange>& ranges) {
  if (text.empty()) return false;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view range = text.substr(0, comma);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (comma != std::string_view::npos && text.empty()) return false;
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos) return false;
    ConversionRecord::KeyRange read;
    if (!ParseKeyNumber(range.substr(0, dash), read.first) ||
        !ParseKeyNumber(range.substr(dash + 1), read.last) || read.last < read.first ||
        (!ranges.empty() && read.first <= ranges.back().last)) {
      return false;
    }
    ranges.push_back(read);
  }
  return true;
}

// Positions joined by commas, each above the one before.
bool ParsePositions(std::string_view text, std::vector<int32_t>& positions) {
  if (text.empty()) return false;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    int32_t position = 0;
    if (!ParseCount(text.substr(0, comma), position) ||
        (!positions.empty() && position <= positions.back())) {
      return false;
    }
    positions.push_back(position);
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (comma != std::string_view::npos && text.empty()) return false;
  }
  return true;
}

// Only lower-case digits pass, matching what Hex writes; digests are later compared as plain text,
// where case would matter.
bool IsHexDigest(std::string_view text) {
  if (text.size() != 2 * qdb::kDigestSize) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string Hex(const qdb::TDigest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < qdb::kDigestSize; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

// Folds ASCII letters of the key only, which works because the prefix itself is all lower case.
bool IsRecordKey(std::string_view key) {
  if (key.size() < kConversionRecordPrefix.size()) return false;
  for (size_t i = 0; i < kConversionRecordPrefix.size(); ++i) {
    char c = key[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kConversionRecordPrefix[i]) return false;
  }
  return true;
}

}  // namespace

std::string EncodeConversionRecord(const ConversionRecord& record) {
  std::string text;
  text += "source=" + record.sourcePath + "\n";
  text += "entries=" + record.entries + "\n";
  text += "converted=" + std::to_string(record.converted) + "\n";
  text += "unread=" + std::to_string(record.unread) + "\n";
  text += std::string("complete=") + (record.complete ? "1" : "0") + "\n";
  if (!record.storedIndex.empty()) text += "stored=" + record.storedIndex + "\n";
  if (!record.sample.empty()) text += "sample=" + record.sample + "\n";
  if (!record.keys.empty()) {
    text += "keys=";
    for (size_t i = 0; i < record.keys.size(); ++i) {
      if (i > 0) text += ',';
      text += std::to_string(record.keys[i].first) + "-" + std::to_string(record.keys[i].last);
    }
    text += "\n";
  }
  if (!record.unreadable.empty()) {
    text += "unreadable=";
    for (size_t i = 0; i < record.unreadable.size(); ++i) {
      if (i > 0) text += ',';
      text += std::to_string(record.unreadable[i]);
    }
    text += "\n";
  }
  return text;
}

bool DecodeConversionRecord(std::string_view bytes, ConversionRecord& record) {
  ConversionRecord read;
  bool seen[9] = {};
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;  // every line ends
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    int field = -1;
    bool valid = true;
    if (name == "source") {
      field = 0;
      read.sourcePath = std::string(value);
    } else if (name == "entries") {
      field = 1;
      read.entries = std::string(value);
      valid = IsHexDigest(value);
    } else if (name == "converted") {
      field = 2;
      valid = ParseCount(value, read.converted);
    } else if (name == "unread") {
      field = 3;
      valid = ParseCount(value, read.unread);
    } else if (name == "complete") {
      field = 4;
      valid = value == "0" || value == "1";
      read.complete = value == "1";
    } else if (name == "stored") {
      field = 5;
      read.storedIndex = std::string(value);
      valid = IsHexDigest(value);
    } else if (name == "sample") {
      field = 7;
      read.sample = std::string(value);
      valid = IsHexDigest(value);
    } else if (name == "keys") {
      field = 6;
      valid = ParseKeyRanges(value, read.keys);
    } else if (name == "unreadable") {
      field = 8;
      valid = ParsePositions(value, read.unreadable);
    } else {
      continue;  // a later version may say more
    }
    if (!valid || seen[field]) return false;
    seen[field] = true;
  }
  // The stored index, the sample and the keys are optional: records of
  // earlier versions lack them.
  for (int field = 0; field < 5; ++field) {
    if (!seen[field]) return false;
  }
  if (read.unread > read.converted) return false;
  if (!read.unreadable.empty() && read.unreadable.back() >= read.converted) return false;
  record = std::move(read);
  return true;
}

// Each entry adds its key, a zero byte that ends the key, and three numbers of four bytes. Only
// the first entries are covered, so messages appended to the source later leave the digest of the
// converted part unchanged. The count must not exceed the source's.
std::string SourceEntriesDigest(qdb::TQDB& source, int32_t count) {
  std::string entries;
  for (int32_t i = 0; i < count; ++i) {
    entries += source.KeyAt(i);
    entries += '\0';
    const qdb::TIndex entry = source.EntryAt(i);
    AppendInt32(entries, entry.Offset);
    AppendInt32(entries, entry.StoredSize);
    AppendInt32(entries, entry.Flags);
  }
  return Hex(qdb::TextDigest(entries));
}

std::string SourceSampleDigest(qdb::TQDB& source, int32_t count) {
  if (count <= 0) return {};
  std::string bytes;
  platform::MemoryStream item;
  for (const int32_t index : {int32_t{0}, count - 1}) {
    source.SetItemIndex(index);
    item.Clear();
    try {
      source.GetItem(item);
    } catch (const qdb::EQDBIndexError&) {
      // A message that cannot be read (passed over by the conversion) is
      // known by its entry, which stays as it is as long as the file does.
      bytes += "unreadable " + std::to_string(source.EntryAt(index).StoredSize) + ";";
      continue;
    }
    bytes += std::to_string(item.View().size()) + ":";
    bytes += item.View();
  }
  return Hex(qdb::TextDigest(bytes));
}

SourceStoredIndex ReadSourceStoredIndex(platform::Env& env, const std::string& sourcePath) {
  const std::optional<qdb::TStoredIndex> stored = qdb::ReadStoredIndex(env, sourcePath);
  if (!stored) return {};
  return {Hex(stored->Digest), stored->Protected};
}

ConversionRecordSearch FindConversionRecords(qdb::TQDB& dest, qdb::TQDB& source,
                                             const std::string& sourcePath,
                                             const std::string& destPath, bool restart) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < dest.InternalCount(); ++i) {
    std::string key = dest.InternalKeyAt(i);
    if (IsRecordKey(key)) keys.push_back(std::move(key));
  }
  ConversionRecordSearch search;
  for (const std::string& key : keys) {
    std::string bytes;
    ConversionRecord record;
    if (!dest.ReadInternalItem(key, bytes) || !DecodeConversionRecord(bytes, record)) {
      if (restart) {
        search.changed.push_back(key);
        continue;
      }
      throw platform::Exception("The record of an earlier conversion in " + destPath +
                                " is damaged; only a migration restarted from the start "
                                "(vi36dova-cli --restart) converts this mailbox again");
    }
    const bool samePath = platform::IsSamePath(record.sourcePath, sourcePath);
    // At another path only a record that knows its messages can name this source.
    if (!samePath && (record.sample.empty() || record.converted == 0)) continue;
    const bool holds =
        record.converted <= source.Count() &&
        SourceEntriesDigest(source, record.converted) == record.entries &&
        (record.sample.empty() || SourceSampleDigest(source, record.converted) == record.sample);
    if (!holds) {
      // Another source converted into the same mailbox, or this one changed since.
      if (samePath) search.changed.push_back(key);
      continue;
    }
    if (search.match && search.match->record.converted >= record.converted) continue;
    search.match = FoundConversionRecord{key, std::move(record)};
  }
  return search;
}

ResumePoint FindResumePoint(const ConversionRecordSearch& earlier, int32_t sourceCount,
                            bool restart) {
  if (restart) return {};
  // A match outweighs changed records: those matter only when no record fits the source any more.
  if (!earlier.match) {
    if (!earlier.changed.empty()) return {ResumePoint::Kind::SourceChanged, 0};
    return {};
  }
  const ConversionRecord& record = earlier.match->record;
  // A complete record no longer suffices once the source has grown: with 120 converted and 130
  // messages now, the run continues from index 120.
  if (record.complete && record.converted == sourceCount) {
    return {ResumePoint::Kind::Converted, record.converted};
  }
  return {ResumePoint::Kind::Continued, record.converted};
}

std::string SourceChangedText(const std::string& sourcePath) {
  return "The source " + sourcePath +
         " no longer holds the messages that an earlier run converted into this mailbox; only a "
         "migration restarted from the start (vi36dova-cli --restart) converts it again";
}

std::optional<ConvertedInFull> FindConvertedInFull(platform::Env& env,
                                                   const SourceStoredIndex& stored,
                                                   const std::string& sourcePath,
                                                   const std::string& destPath) {
  if (stored.digest.empty() || !platform::FileExists(destPath)) return std::nullopt;
  std::optional<ConvertedInFull> found;
  try {
    qdb::TQDB dest(env);
    dest.SetCacheSize(0);
    dest.SetReadOnly(true);
    // No password question: a protected destination cannot prove it.
    dest.SetFileName(destPath);
    for (int32_t i = 0; i < dest.InternalCount(); ++i) {
      const std::string key = dest.InternalKeyAt(i);
      if (!IsRecordKey(key)) continue;
      std::string bytes;
      ConversionRecord record;
      // A damaged record is for the run that opens the source to report.
      if (!dest.ReadInternalItem(key, bytes) || !DecodeConversionRecord(bytes, record)) {
        found.reset();
        break;
      }
      if (!platform::IsSamePath(record.sourcePath, sourcePath) || !record.complete ||
          record.storedIndex != stored.digest) {
        continue;
      }
      if (found && found->record.converted >= record.converted) continue;
      found = ConvertedInFull{std::move(record), dest.Count(), stored.isProtected};
    }
    dest.SetFileName("");
  } catch (...) {
    // Protected, damaged or unreadable: the source has to be opened to know.
    return std::nullopt;
  }
  return found;
}

// Tries 1, 2, 3 and so on and returns the first free key, so gaps are filled. The key is not
// reserved: until an item is stored under it, another call returns the same one.
std::string NewConversionRecordKey(qdb::TQDB& dest) {
  for (int n = 1;; ++n) {
    std::string key = std::string(kConversionRecordPrefix) + std::to_string(n);
    if (!dest.InternalItemExists(key)) return key;
  }
}

int64_t NextMessageKey(qdb::TQDB& dest) {
  int64_t next = dest.Count();
  for (int32_t i = 0; i < dest.Count(); ++i) {
    int64_t number = 0;
    if (ParseKeyNumber(dest.KeyAt(i), number) && number >= next) next = number + 1;
  }
  return next;
}

void AddKeyRange(ConversionRecord& record, int64_t first, int64_t last) {
  if (last < first) return;
  // Joined to the last range when they follow it or overlap its end (the
  // same keys written twice).
  if (!record.keys.empty() && first >= record.keys.back().first &&
      first <= record.keys.back().last + 1) {
    record.keys.back().last = std::max(record.keys.back().last, last);
    return;
  }
  record.keys.push_back({first, last});
}

int32_t RemoveEarlierConversions(qdb::TQDB& dest, const ConversionRecordSearch& earlier) {
  std::vector<std::string> recordKeys = earlier.changed;
  if (earlier.match) recordKeys.push_back(earlier.match->key);
  std::vector<ConversionRecord::KeyRange> added;
  for (const std::string& key : recordKeys) {
    std::string bytes;
    ConversionRecord record;
    // FindConversionRecords has read every one of them.
    if (dest.ReadInternalItem(key, bytes) && DecodeConversionRecord(bytes, record)) {
      added.insert(added.end(), record.keys.begin(), record.keys.end());
    }
  }
  // Sorted and joined where they overlap (two records of one source), so
  // that one search finds the range a number may lie in.
  std::sort(added.begin(), added.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ConversionRecord::KeyRange> joined;
  for (const auto& range : added) {
    if (!joined.empty() && range.first <= joined.back().last) {
      joined.back().last = std::max(joined.back().last, range.last);
    } else {
      joined.push_back(range);
    }
  }
  const auto wasAdded = [&joined](int64_t number) {
    const auto after =
        std::upper_bound(joined.begin(), joined.end(), number,
                         [](int64_t n, const auto& range) { return n < range.first; });
    return after != joined.begin() && std::prev(after)->last >= number;
  };
  // Over the items the file holds, not over the ranges it says: a damaged
  // range cannot make this loop long.
  std::vector<int32_t> doomed;
  for (int32_t i = 0; i < dest.Count(); ++i) {
    int64_t number = 0;
    if (ParseKeyNumber(dest.KeyAt(i), number) && wasAdded(number)) doomed.push_back(i);
  }
  // From the last one back, so that the positions before stay as they are.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    dest.SetItemIndex(*it);
    dest.Delete();
  }
  for (const std::string& key : recordKeys) dest.DeleteInternalItem(key);
  return static_cast<int32_t>(doomed.size());
}

}  // namespace mail
