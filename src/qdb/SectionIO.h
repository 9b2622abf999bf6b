// Reading and writing the fixed fields and sections of a database file
// through an open handle, scrambling a section on its way where it is protected, each failure
// raised as EQDBFileError naming the database file: the shared ground of reading a file's layout,
// unpacking and packing. Stateless; safe from any thread on different handles.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/OsFile.h"
#include "qdb/QDBFormat.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

// Raises EQDBFileError "The file %s is not a valid QDB file".
[[noreturn]] void RaiseNotValid(std::string_view fileName);

// Reads exactly `count` bytes; false when the file ends first. A failed read
// raises.
bool ReadExactly(platform::OsFile& file, void* buffer, int64_t count, std::string_view fileName);

// Writes all `count` bytes; a failed write raises, and so does a short one
// (as a full disk).
void WriteAll(platform::OsFile& file, const void* buffer, int64_t count, std::string_view fileName);

// Moves `length` bytes from `source`'s position to `target`'s position. With
// a key, every segment of kSegmentSize bytes (and the shorter last one) is
// scrambled as one buffer, however small the pieces it is read in
// (`readPiece`, for tests); without one the kernel copies the bytes.
// Failures raise EQDBFileError naming `fileName`.
void TransferSection(platform::OsFile& source, platform::OsFile& target, int64_t length,
                     const TDigest* key, std::string_view fileName,
                     int32_t readPiece = kSegmentSize);

}  // namespace qdb
