// Working files that a killed program left beside its database files.
//
// A new database is written beside its file (Packing.h: in place, and the
// packed file at write-back). Where the file system offers unnamed working
// files, and on Windows, where the working file's name goes with its holder
// (platform::CreateWorkingFile), nothing of that file outlives a killed
// program; where a POSIX file system has only named files, a program killed
// meanwhile leaves it behind under a "QDD….tmp" name. There each such file
// is held locked by its holder for as long as it is in use, so a later
// program can tell an abandoned one from one at work and remove it.
// Keeps no state; safe from any thread.
#pragma once

#include <string>

namespace qdb {

// Whether working files beside a database are held locked while in use.
// Windows needs no lock: its working files go with their holders, whatever
// ends the program.
#ifdef _WIN32
inline constexpr bool kWorkingFilesHeldLocked = false;
#else
inline constexpr bool kWorkingFilesHeldLocked = true;
#endif

// Removes the files of `folder` named as the database names the files it
// writes beside a database ("QDD", hex digits, ".tmp") that no program holds
// locked. Does nothing where working files are not held locked. A file that
// cannot be removed is left as it is.
void RemoveAbandonedWorkingFiles(const std::string& folder);

}  // namespace qdb
