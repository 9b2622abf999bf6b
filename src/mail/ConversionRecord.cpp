#include "mail/ConversionRecord.h"

#include <charconv>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "qdb/FileLayout.h"
#include "qdb/QDB.h"
#include "qdb/blocks/TextDigest.h"

namespace mail {

namespace {

void AppendInt32(std::string& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

bool ParseCount(std::string_view text, int32_t& value) {
  if (text.empty() || text.size() > 10) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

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
  return text;
}

bool DecodeConversionRecord(std::string_view bytes, ConversionRecord& record) {
  ConversionRecord read;
  bool seen[6] = {};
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
    } else {
      continue;  // a later version may say more
    }
    if (!valid || seen[field]) return false;
    seen[field] = true;
  }
  // The stored index is optional: records of earlier versions lack it.
  for (int field = 0; field < 5; ++field) {
    if (!seen[field]) return false;
  }
  if (read.unread > read.converted) return false;
  record = std::move(read);
  return true;
}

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

SourceStoredIndex ReadSourceStoredIndex(platform::Env& env, const std::string& sourcePath) {
  const std::optional<qdb::TStoredIndex> stored = qdb::ReadStoredIndex(env, sourcePath);
  if (!stored) return {};
  return {Hex(stored->Digest), stored->Protected};
}

ConversionRecordSearch FindConversionRecords(qdb::TQDB& dest, qdb::TQDB& source,
                                             const std::string& sourcePath,
                                             const std::string& destPath) {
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
      throw platform::Exception("The record of an earlier conversion in " + destPath +
                                " is damaged; only a migration restarted from the start "
                                "converts this mailbox again");
    }
    // Another source converted into the same mailbox, even a copy of this one.
    if (record.sourcePath != sourcePath) continue;
    if (record.converted > source.Count() ||
        SourceEntriesDigest(source, record.converted) != record.entries) {
      search.changed.push_back(key);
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
  if (!earlier.match) {
    if (!earlier.changed.empty()) return {ResumePoint::Kind::SourceChanged, 0};
    return {};
  }
  const ConversionRecord& record = earlier.match->record;
  if (record.complete && record.converted == sourceCount) {
    return {ResumePoint::Kind::Converted, record.converted};
  }
  return {ResumePoint::Kind::Continued, record.converted};
}

std::string SourceChangedText(const std::string& sourcePath) {
  return "The source " + sourcePath +
         " no longer holds the messages that an earlier run converted into this mailbox; only a "
         "migration restarted from the start converts it again";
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
      if (record.sourcePath != sourcePath || !record.complete ||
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

std::string NewConversionRecordKey(qdb::TQDB& dest) {
  for (int n = 1;; ++n) {
    std::string key = std::string(kConversionRecordPrefix) + std::to_string(n);
    if (!dest.InternalItemExists(key)) return key;
  }
}

}  // namespace mail
