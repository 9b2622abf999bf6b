// New files under names no file had before, for working files that live
// only while a program runs. The name is the operating system's choice on
// Windows (GetTempFileNameA) and a random one elsewhere; either way the file
// is created exclusively, so an existing file or a planted link is never
// opened. Keeps no state of its own; safe from any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/OsFile.h"

namespace platform {

// Creates a new, empty, private file in `folder` whose name begins with
// `prefix` (three letters: Windows keeps no more) and ends in ".tmp", and
// leaves it open for reading and writing in `file`. Returns its path, or an
// empty text with `error` set to the negated operating-system error number.
std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                             int& error);

}  // namespace platform
