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

// Opens a new unnamed file in `folder` (Linux: O_TMPFILE) in `holder`, for
// reading and writing, private, and returns its handle path
// (OsFile::HandlePath), which RenameFile and RenameFileIfAbsent give a name.
// Empty where the system or the file system has no unnamed files, or with
// `namedOnly` (as on a file system without them): then `error` is 0. Empty
// with `error` set to the negated error number on any other failure.
std::string CreateUnnamedFile(const std::string& folder, OsFile& holder, int& error,
                              bool namedOnly = false);

// How a working file ends when it is not put in place of another file.
enum class WorkingFileUse {
  Discarded,  // always thrown away at the end
  Committed,  // may be renamed over another file at the end (RenameFile)
};

// Creates a new, empty, private working file in `folder` that leaves nothing
// behind when the program dies, where the system allows that:
// - on Linux an unnamed file (O_TMPFILE), which CommitWorkingFile links
//   into its place;
// - on Windows a file named with `prefix` whose name the system deletes
//   when `holder` closes; CommitWorkingFile gives the file a second name
//   (a hard link; a copy where the file system has none) in its place
//   first, which stays;
// - otherwise (a file system without unnamed files) a named file whose name
//   begins with `prefix`, noted as a transient file until it is deleted or
//   renamed.
// `holder` keeps the file alive until it is closed (it may be closed already
// for a named file on POSIX). The returned path opens the file with
// OsFile::Open as long as `holder` stays open; DeleteFile on it does nothing
// for an unnamed file. Empty, with `error` set to the negated error number,
// on failure. `namedOnly` makes a named file where an unnamed one would do
// (CreateUnnamedFile).
std::string CreateWorkingFile(const std::string& folder, std::string_view prefix,
                              WorkingFileUse use, OsFile& holder, int& error,
                              bool namedOnly = false);

// Puts the complete working file `path` (CreateWorkingFile, Committed, its
// holder still open and no other handle on it) in place of `target`: over
// the file there, or with `mustBeNew` only where no file has that name. The
// caller closes the holder afterwards, which on Windows removes the working
// file's own name. Where the file is first named beside `target`
// (SiblingName), a program killed in that instant leaves the sibling, held
// by the holder until then, for RemoveAbandonedSiblings. False with the
// system's error (LastOsError) when it cannot be put there; `target` is
// then as it was.
bool CommitWorkingFile(const std::string& path, const std::string& target, bool mustBeNew);

}  // namespace platform
