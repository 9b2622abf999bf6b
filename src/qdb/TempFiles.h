// The database's working files: where they go (`TempDirectory`, else the
// system's temporary folder), how a new one is made (a fresh name, created
// exclusively and privately, never an existing name reused) and how one file
// takes the place of another.
//
// `TempDirectory` is shared by every database of the process; assign it before
// opening files, from one thread. The routines themselves keep no state.
#pragma once

#include <string>
#include <string_view>

#include "platform/OsFile.h"

namespace qdb {

// The folder for working files; empty means the system's temporary folder.
inline std::string TempDirectory;

// True when `TempDirectory` names an existing folder. Trailing separators are
// dropped from the setting, except the one of a root ("/", "C:\\").
bool TempDirectoryExists();

// `TempDirectory` expanded to a full path when it names a folder, else the
// system's temporary folder; without a trailing separator.
std::string TempFolder();

// Creates a new private file in `folder` whose name begins with `prefix`
// (on Windows the name GetTempFileNameA gives) and leaves it open in `file`.
// Returns the name, or an empty name with `error` set to the negated
// operating-system error number.
std::string CreateTempFile(const std::string& folder, std::string_view prefix,
                           platform::OsFile& file, int& error);

// The name of a new, empty file in the temporary folder whose name begins
// with `prefix`; empty when none could be created.
std::string MakeTempFileName(std::string_view prefix);

// Makes `source` the file `target` in one step (renaming over it), or, across
// file systems, by an atomic copy followed by deleting `source`. Raises
// platform::EFCreateError when neither works; `source` then stays.
void ReplaceFile(const std::string& source, const std::string& target);

}  // namespace qdb
