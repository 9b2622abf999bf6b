// What a converted mailbox remembers of its conversion, so that running the
// migration again converts nothing twice.
//
// The record is an internal item of the destination mailbox (kept and written
// back by every reader of the format, never listed, so the mail client sees
// no extra message), written together with the messages at write-back. It
// names the source by its path and by the index entries of the messages
// converted from it (key, offset, stored size and flags of each, in the
// order they were converted), so that a source whose converted messages
// changed is not taken for the same one. It also holds a digest of the
// source's index as stored (qdb::ReadStoredIndex), which a later run reads
// from a protected source without its password: a source converted in full
// is then skipped without asking for it. A destination may hold one record
// for each source converted into it: two sources with other messages each
// add theirs, while a source whose messages a record names (the same file
// under another spelling of its path, a copy, a moved file) is that
// record's source.
//
// Plain functions over an open `TQDB`; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Env;
}

namespace qdb {
class TQDB;
}

namespace mail {

struct ConversionRecord {
  std::string sourcePath;  // the source file, as the run named it
  std::string entries;     // hex SHA-1 of the converted source entries
  int32_t converted = 0;   // source messages converted, from the first on
  int32_t unread = 0;      // of those, the unread ones ("Mailboxes.txt")
  bool complete = false;   // the conversion ran to the source's end
  // Hex SHA-1 of the source's index as stored when it was converted
  // (ReadSourceStoredIndex); empty when it could not be read, and in records of
  // earlier versions.
  std::string storedIndex;
  // The keys of the destination's items that this conversion added, as
  // ranges of the decimal numbers they are, in the order added; empty in
  // records of earlier versions. A restart removes these items.
  struct KeyRange {
    int64_t first = 0;
    int64_t last = 0;
    bool operator==(const KeyRange&) const = default;
  };
  std::vector<KeyRange> keys;
  // The source messages (positions from 0, ascending, below `converted`)
  // that could not be read and were passed over: counted in `converted`,
  // never written. Empty in records of earlier versions.
  std::vector<int32_t> unreadable;
  // Hex SHA-1 of the bytes of the first and the last converted message as
  // the source stores them (SourceSampleDigest): with `entries`, what knows
  // the source again at another path. Empty in records of earlier versions.
  std::string sample;
};

// The keys of the records begin with this text; the rest is a number.
inline constexpr std::string_view kConversionRecordPrefix = "vi36dova.conversion.";

// The record as stored: "name=value" lines.
std::string EncodeConversionRecord(const ConversionRecord& record);
// False for bytes that are no sound record.
bool DecodeConversionRecord(std::string_view bytes, ConversionRecord& record);

// The hex SHA-1 of the first `count` entries of the open `source`, in position order.
std::string SourceEntriesDigest(qdb::TQDB& source, int32_t count);

// The hex SHA-1 of the stored bytes of the first and the `count`th items of
// the open `source`; empty for no items.
std::string SourceSampleDigest(qdb::TQDB& source, int32_t count);

// The index of the source file at `sourcePath` as stored, read without its
// password: its hex digest, empty when the file is damaged or unreadable,
// and whether the file is protected.
struct SourceStoredIndex {
  std::string digest;
  bool isProtected = false;
};
SourceStoredIndex ReadSourceStoredIndex(platform::Env& env, const std::string& sourcePath);

struct FoundConversionRecord {
  std::string key;
  ConversionRecord record;
};

struct ConversionRecordSearch {
  // The record of the source whose converted entries are the first entries
  // of the source; of several, the one that converted most. A record names
  // the source when its path is the source's (compared as IsSamePath does),
  // or, at any other path, when the sample of the messages it converted is
  // the source's too: a copy or a moved file is the same source.
  std::optional<FoundConversionRecord> match;
  // Keys of the records that name the source's path but whose converted
  // messages the source no longer holds: it changed since.
  std::vector<std::string> changed;
};

// Searches the records of `dest` for those of `source` (at `sourcePath`).
// Raises platform::Exception naming `destPath` for a record that cannot be
// read, unless `restart`: then such a record is among `changed`, for the
// restart to set aside (its messages, which it cannot name, stay).
ConversionRecordSearch FindConversionRecords(qdb::TQDB& dest, qdb::TQDB& source,
                                             const std::string& sourcePath,
                                             const std::string& destPath, bool restart = false);

// Where a run starts a mailbox, given what `FindConversionRecords` found.
struct ResumePoint {
  enum class Kind {
    FromStart,      // no earlier conversion of the source counts: from its first message
    Converted,      // converted in full before: nothing to do
    Continued,      // continued after message `start`
    SourceChanged,  // the source no longer holds what was converted: the run fails it
  };
  Kind kind = Kind::FromStart;
  int32_t start = 0;  // source messages converted before; the run converts from this index
};

// The decision of a run over `earlier`, for a source of `sourceCount`
// messages. A restart starts from the first message whatever was found.
ResumePoint FindResumePoint(const ConversionRecordSearch& earlier, int32_t sourceCount,
                            bool restart);

// The error of a run that meets ResumePoint::Kind::SourceChanged.
std::string SourceChangedText(const std::string& sourcePath);

// A source that an earlier run converted in full into the destination, as
// proved without the source's password.
struct ConvertedInFull {
  ConversionRecord record;  // complete, of the source's path and stored index
  int32_t destMessages = 0;
  bool sourceProtected = false;
};

// Reads, without a password, the records of the destination at `destPath`;
// the record of the source at `sourcePath` converted in full from the index
// `stored` it holds now (ReadSourceStoredIndex), if there is one.
// Nothing when that cannot be proved: the source or the destination missing,
// damaged or unreadable, a protected destination, a damaged record, or no
// complete record of the same path and stored index. Then the source has to
// be opened to know. Never asks for a password; writes nothing.
std::optional<ConvertedInFull> FindConvertedInFull(platform::Env& env,
                                                   const SourceStoredIndex& stored,
                                                   const std::string& sourcePath,
                                                   const std::string& destPath);

// A key that no internal item of `dest` has yet.
std::string NewConversionRecordKey(qdb::TQDB& dest);

// The number that the key of the next message added to `dest` takes: past
// every decimal key it holds and no less than its count, so that the keys
// of a conversion never meet those of messages kept there, and the keys
// from there on are free.
int64_t NextMessageKey(qdb::TQDB& dest);

// Adds the keys `first` to `last` to the record's ranges, joined to the
// last range when they follow or overlap it.
void AddKeyRange(ConversionRecord& record, int64_t first, int64_t last);

// What a restart sets aside before it converts again: the records `earlier`
// names (its match and those of the source changed since) and the items of
// `dest` that their conversions added. Items kept from elsewhere (those the
// destination held before, those of other sources) stay. Records of earlier
// versions do not know their items: theirs stay too. The number of items
// removed.
int32_t RemoveEarlierConversions(qdb::TQDB& dest, const ConversionRecordSearch& earlier);

}  // namespace mail
