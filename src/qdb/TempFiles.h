// Where the database's working files go: `TempDirectory`, else the system's
// temporary folder. How they are made (platform::CreateWorkingFile) and how
// one takes the place of a database file: platform/writeback/WriteBack.h.
//
// `TempDirectory` is shared by every database of the process; assign it before
// opening files, from one thread. The routines themselves keep no state.
#pragma once

#include <string>

namespace qdb {

// The folder for working files; empty means the system's temporary folder.
inline std::string TempDirectory;

// True when `TempDirectory` names an existing folder. Trailing separators are
// dropped from the setting, except the one of a root ("/", "C:\\").
bool TempDirectoryExists();

// `TempDirectory` expanded to a full path when it names a folder, else the
// system's temporary folder; without a trailing separator.
std::string TempFolder();

}  // namespace qdb
