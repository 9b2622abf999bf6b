// The whole-file transfers of a database: `UnpackFile` splits a database file
// into its two working files (data section and index section, unscrambled),
// `PackFile` builds a complete new database file from them and puts it in
// place of the old one in one step, so that a failure at any moment leaves
// either the old file or the complete new one.
//
// The caller owns the working files and the open database handle; the
// routines own only their buffers. Not thread-safe for one set of files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/OsFile.h"
#include "qdb/QDBFormat.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

// The two working files of an open database, in the temporary folder. The
// index file's name is the data file's with "QIX" in place of its prefix.
struct TWorkingFiles {
  std::string DataName;
  std::string IndexName;
  // Set when the data working file is the new database file itself, begun
  // beside the database file with its header's room before the data section
  // (kInPlaceDataOffset bytes): packing then appends the index and renames
  // it, instead of copying the whole data section once more.
  bool DataInPlace = false;
  // Holds the data file written in place open and locked while it is in
  // use, so that RemoveAbandonedWorkingFiles can tell it from one that a
  // killed program left behind.
  platform::OsFile InPlaceHold;
};

// Bytes before the data section in an unprotected file: signature and data length.
inline constexpr int64_t kInPlaceDataOffset = kMarkerSize + kLengthSize;

// Given the digest stored in a protected file, returns the scramble key, or
// raises EQDBInvalidPW.
using TPasswordCheck = std::function<TDigest(const TDigest& stored)>;

struct TUnpackResult {
  bool Protected = false;
  int64_t DataSize = 0;
  int64_t IndexSize = 0;
};

// Reads the open `database` from its start into two new working files named
// in `files`. Raises EQDBFileError "The file %s is not a valid QDB file" for a
// bad signature or marker or a section shorter than its length field, and
// passes on what `check` raises; no working file is left behind on failure.
TUnpackResult UnpackFile(platform::OsFile& database, const std::string& fileName,
                         const TPasswordCheck& check, TWorkingFiles& files);

// Writes a new database file beside `fileName` from the working files,
// protected with `key` when it is not null, flushes it to disk and renames it
// over `fileName`; a data working file written in place (never protected)
// is completed and renamed instead. Sizes beyond the format's 32-bit fields are refused before
// anything is written. On failure the old file is untouched and the new one
// is deleted. With `mustBeNew` the file is put in place only where no file
// has its name yet; where one has, EQDBFileError "in use" and nothing changes.
void PackFile(const std::string& fileName, const TWorkingFiles& files, const TDigest* key,
              bool mustBeNew = false);

// Moves `length` bytes from `source`'s position to `target`'s position. With
// a key, every segment of kSegmentSize bytes (and the shorter last one) is
// scrambled as one buffer, however small the pieces it is read in
// (`readPiece`, for tests); without one the kernel copies the bytes.
// Failures raise EQDBFileError naming `fileName`.
void TransferSection(platform::OsFile& source, platform::OsFile& target, int64_t length,
                     const TDigest* key, std::string_view fileName,
                     int32_t readPiece = kSegmentSize);

// Begins a new unprotected database file beside `fileName`, for a data
// section written in place: a private file holding the room for the header,
// left open and locked in `hold`. Its name, or an empty name when no file
// can be made there.
std::string BeginFileInPlace(const std::string& fileName, platform::OsFile& hold);

// Writes the 21-byte empty database file, replacing any file of that name.
void CreateEmptyFile(const std::string& fileName);

// Creates the working files of an empty database that exists nowhere else
// yet: no data, an index of no entries. Errors name `fileName`.
void CreateEmptyWorkingFiles(const std::string& fileName, TWorkingFiles& files);

// Deletes both working files, if present, clears their names and lets go of
// the file written in place.
void DeleteWorkingFiles(TWorkingFiles& files) noexcept;

}  // namespace qdb
