// Replacing a file without tearing it: the new contents go to a private
// file in the same folder, are flushed to disk, and that file is renamed
// over the old one, so a crash leaves either the old or the new file.
//
// On Linux the new file has no name while it is written (O_TMPFILE); it is
// linked under a sibling name ("NAME.~digits") only for the instant of the
// rename. Elsewhere on POSIX, and on file systems without unnamed files, it
// is written under that sibling name. On POSIX the writer holds its sibling
// locked, and each writer of NAME removes the siblings of NAME that no
// program holds, so a file left by a killed program goes with the next write
// of the same file.
//
// On Windows the new file is a working file that the system deletes when
// its writer's handle closes, however the program ends (CreateWorkingFile);
// it takes a sibling name, while that handle holds it, only for the instant
// of the rename (CommitWorkingFile). After putting its file in place, each
// writer of NAME removes the siblings of NAME that no program has open.
//
// Used by the platform layer's whole-file writers on every system. The
// routines keep no state; safe from any thread on different paths.
#pragma once

#include <functional>
#include <string>

#include "platform/Env.h"
#include "platform/OsFile.h"

namespace platform {

// A fresh name for a sibling of `path`: its name with ".~" and random digits.
std::string SiblingName(const std::string& path);

// Creates a new private file beside `path`, named after it with a random
// suffix (SiblingName), and leaves it open in `file`. 0 or a negated error number.
int CreateSiblingFile(const std::string& path, OsFile& file, std::string& siblingPath,
                      Env& env = Env::Default());

// Removes the file `path` when no program holds it: on POSIX when no program
// holds it locked (OsFile::Lock) and it is still the file opened, on Windows
// when no program has it open under any of its names. True when removed.
bool RemoveAbandonedFile(const std::string& path);

// Removes the siblings of `path` (SiblingName) that no program holds
// (RemoveAbandonedFile): what writers killed while putting a new file in
// place of `path` left behind.
void RemoveAbandonedSiblings(const std::string& path);

// Creates a sibling, lets `fill` write it (0 or a negated error number),
// flushes it and puts it in place of `path`. 0 or a negated error number.
// The files are opened through `env`.
int ReplaceFileWith(const std::string& path, const std::function<int(OsFile&)>& fill,
                    Env& env = Env::Default());

}  // namespace platform
