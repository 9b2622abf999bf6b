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
#include <optional>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "platform/OsFile.h"
#include "qdb/QDBFormat.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

// The two working files of an open database, in the temporary folder. They
// are made so that nothing stays of them when the program dies (see
// platform::CreateWorkingFile): the holders keep them while the database is
// open, and the names open them again meanwhile. They are made, and opened
// again, through `Env`, the database's; it outlives them.
struct TWorkingFiles {
  platform::Env* Env = &platform::Env::Default();
  std::string DataName;
  std::string IndexName;
  platform::OsFile DataHolder;
  platform::OsFile IndexHolder;
  // Set when the data working file is the new database file itself, begun
  // beside the database file with its header's room before the data section
  // (kInPlaceDataOffset bytes): packing then appends the index and renames
  // it, instead of copying the whole data section once more.
  // DataHolder then holds that file, locked as well where
  // kWorkingFilesHeldLocked, so that a later program can tell it from one a
  // killed program left (RemoveAbandonedWorkingFiles for a named one,
  // platform::RemoveAbandonedSiblings for the instant it is put in place).
  bool DataInPlace = false;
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
  // Where the data section begins in the database file.
  int64_t DataOffset = 0;
  // Set when the data section was left where it stands (the data working
  // file stays empty): see `dataInPlace` below.
  bool DataInPlace = false;
};

// Reads the open `database` from its start into two new working files named
// in `files`. With `dataInPlace`, an unprotected data section is not copied:
// the caller reads it in the database file, which it only reads, and the data
// working file stays empty until the caller fills it (a scrambled section is
// always copied, unscrambled). Raises EQDBFileError "The file %s is not a
// valid QDB file" for a bad signature or marker or a section shorter than its
// length field, and passes on what `check` raises; no working file is left
// behind on failure.
TUnpackResult UnpackFile(platform::OsFile& database, const std::string& fileName,
                         const TPasswordCheck& check, TWorkingFiles& files,
                         bool dataInPlace = false);

// Writes a new database file beside `fileName` from the working files,
// protected with `key` when it is not null, flushes it to disk and renames it
// over `fileName`; a data working file written in place (never protected)
// is completed and renamed instead. Sizes beyond the format's 32-bit fields are refused before
// anything is written. On failure the old file is untouched and the new one
// is deleted. With `mustBeNew` the file is put in place only where no file
// has its name yet; where one has, EQDBFileError "in use" and nothing changes.
// `beforePutInPlace`, when given, runs once the new file is complete, just
// before the rename; what it raises passes on and the new file is deleted.
// Siblings of `fileName` that killed writers left (platform::SiblingName)
// are removed first.
void PackFile(const std::string& fileName, const TWorkingFiles& files, const TDigest* key,
              bool mustBeNew = false, const std::function<void()>& beforePutInPlace = {});

// Moves `length` bytes from `source`'s position to `target`'s position. With
// a key, every segment of kSegmentSize bytes (and the shorter last one) is
// scrambled as one buffer, however small the pieces it is read in
// (`readPiece`, for tests); without one the kernel copies the bytes.
// Failures raise EQDBFileError naming `fileName`.
void TransferSection(platform::OsFile& source, platform::OsFile& target, int64_t length,
                     const TDigest* key, std::string_view fileName,
                     int32_t readPiece = kSegmentSize);

// Begins a new unprotected database file beside `fileName`, for a data
// section written in place: a private working file holding the room for the
// header, kept by `holder` (and locked by it where kWorkingFilesHeldLocked).
// Its name, or an empty name when no file can be made there.
std::string BeginFileInPlace(platform::Env& env, const std::string& fileName,
                             platform::OsFile& holder);

// Writes the 21-byte empty database file under a name that has no file; a
// file that another program puts there first is left as it is.
void CreateEmptyFile(platform::Env& env, const std::string& fileName);

// Creates the working files of an empty database that exists nowhere else
// yet: no data, an index of no entries. Errors name `fileName`.
void CreateEmptyWorkingFiles(const std::string& fileName, TWorkingFiles& files);

// What a database file shows without its password: whether it is protected,
// and SHA-1 of all its bytes but the data section (signature, password
// marker and digest when protected, data length, index marker, index length
// and the index section as stored, scrambled when protected). Files with the
// same digest hold the same index entries under the same password.
struct TStoredIndex {
  bool Protected = false;
  TDigest Digest;
};

// Reads `fileName`'s TStoredIndex, laid out as UnpackFile reads it. Nothing
// for a file that cannot be read or whose layout is not sound; never raises.
std::optional<TStoredIndex> ReadStoredIndex(platform::Env& env,
                                            const std::string& fileName) noexcept;

// Deletes both working files, if present, closes their holders and clears their names.
void DeleteWorkingFiles(TWorkingFiles& files) noexcept;

}  // namespace qdb
