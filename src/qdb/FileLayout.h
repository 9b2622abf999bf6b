// Where the parts of a stored database file stand: signature, password
// marker and digest, data section, index marker and index section. This is
// the one reading of that layout, used to open a file (UnpackFile) and to
// look at one without its password (ReadStoredIndex); docs/file-format.md
// describes the bytes. Every length is checked against the file's size
// before anything relies on it, so no section reaches past the file's end.
// Stateless; safe from any thread on different handles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "platform/OsFile.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

// Offsets from the file's start, sizes in bytes.
struct TFileLayout {
  bool Protected = false;
  int64_t DigestOffset = 0;  // the stored password digest; 0 when unprotected
  int64_t DataOffset = 0;
  int64_t DataSize = 0;
  int64_t IndexOffset = 0;  // the index section, after its marker and length
  int64_t IndexSize = 0;
};

// Reads the layout of the open `file`, `fileSize` bytes long. Raises
// EQDBFileError "The file %s is not a valid QDB file" for a bad signature or
// index marker, a negative length or a section that does not fit; a failed
// read raises as RaiseOsFileError does. The file's position is left anywhere.
TFileLayout ReadFileLayout(platform::OsFile& file, int64_t fileSize, std::string_view fileName);

// What a database file shows without its password: whether it is protected,
// and SHA-1 of all its bytes but the data section (signature, password
// marker and digest when protected, data length, index marker, index length
// and the index section as stored, scrambled when protected). Files with the
// same digest hold the same index entries under the same password.
struct TStoredIndex {
  bool Protected = false;
  TDigest Digest;
};

// Reads `fileName`'s TStoredIndex, opened through `env`. Nothing for a file
// that cannot be read or whose layout is not sound (ReadFileLayout); never raises.
std::optional<TStoredIndex> ReadStoredIndex(platform::Env& env,
                                            const std::string& fileName) noexcept;

}  // namespace qdb
