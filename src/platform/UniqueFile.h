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

// How a working file ends when it is not put in place of another file.
enum class WorkingFileUse {
  Discarded,  // always thrown away at the end
  Committed,  // may be renamed over another file at the end (RenameFile)
};

// Creates a new, empty, private working file in `folder` that leaves nothing
// behind when the program dies, where the system allows that:
// - on Linux an unnamed file (O_TMPFILE), which RenameFile links into its
//   place when it is committed;
// - on Windows a file the system deletes when `holder` closes, for
//   discarded files;
// - otherwise (a file system without unnamed files, a committed file on
//   Windows) a named file whose name begins with `prefix`, noted as a
//   transient file until it is deleted or renamed.
// `holder` keeps the file alive until it is closed (it may be closed already
// for a named file). The returned path opens the file with OsFile::Open as
// long as `holder` stays open; DeleteFile on it does nothing for an unnamed
// file. Empty, with `error` set to the negated error number, on failure.
std::string CreateWorkingFile(const std::string& folder, std::string_view prefix,
                              WorkingFileUse use, OsFile& holder, int& error);

// For tests: makes CreateWorkingFile make named files only, as on a file
// system without unnamed files.
void UseNamedWorkingFilesOnly(bool namedOnly);

}  // namespace platform
