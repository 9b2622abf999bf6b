// What writers killed in the middle of the write-back (WriteBack.h) leave
// beside the files they wrote, and how a later writer tells it from files at
// work and removes it.
//
// A file at work is held by its writer: on POSIX locked (OsFile::Lock), on
// Windows simply open, since Windows shares no file open for writing. A
// killed writer holds nothing, so a file that no program holds is abandoned.
// Two kinds are left: siblings ("NAME.~digits", SiblingName), a new file
// named beside its target for the instant of its rename or, on Windows, an
// old file set aside; and named working files ("PREFIX" hex digits ".tmp",
// CreateUniqueFile), written beside a target where a POSIX file system has
// no unnamed files. Keeps no state; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Whether working files and siblings are held locked while in use (POSIX).
// Windows needs no lock: its working files go with their holders, whatever
// ends the program, and an open file is held by being open.
#ifdef _WIN32
inline constexpr bool kWorkingFilesHeldLocked = false;
#else
inline constexpr bool kWorkingFilesHeldLocked = true;
#endif

// Removes the file `path` when no program holds it: on POSIX when no program
// holds it locked (OsFile::Lock) and it is still the file opened, on Windows
// when no program has it open under any of its names. True when removed.
bool RemoveAbandonedFile(const std::string& path);

// Removes the siblings of `path` (SiblingName) that no program holds
// (RemoveAbandonedFile): what writers killed while putting a new file in
// place of `path` left behind.
void RemoveAbandonedSiblings(const std::string& path);

// Removes the files of `folder` named as CreateUniqueFile names files with
// `prefix` (`prefix`, up to 8 hex digits, ".tmp") that no program holds
// locked. Does nothing where working files are not held locked. A file that
// cannot be removed is left as it is.
void RemoveAbandonedWorkingFiles(const std::string& folder, std::string_view prefix);

}  // namespace platform
