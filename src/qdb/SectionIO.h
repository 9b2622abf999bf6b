// Reading and writing the fixed fields and sections of a database file
// through an open handle, each failure raised as EQDBFileError naming the
// database file: the shared ground of reading a file's layout, unpacking
// and packing. Stateless; safe from any thread on different handles.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/OsFile.h"

namespace qdb {

// Raises EQDBFileError "The file %s is not a valid QDB file".
[[noreturn]] void RaiseNotValid(std::string_view fileName);

// Reads exactly `count` bytes; false when the file ends first. A failed read
// raises.
bool ReadExactly(platform::OsFile& file, void* buffer, int64_t count, std::string_view fileName);

// Writes all `count` bytes; a failed write raises, and so does a short one
// (as a full disk).
void WriteAll(platform::OsFile& file, const void* buffer, int64_t count, std::string_view fileName);

}  // namespace qdb
