// Replacing one whole file without tearing it, by the protocol that
// WriteBack.h states: a new private file beside the old one, flushed, then
// renamed over it. Siblings ("NAME.~digits") are the names such a file
// takes beside NAME where it needs one, on POSIX while it is written when
// the file system has no unnamed files, on every system for the instant of
// the rename. `ReplaceFileWith` is the one routine under the platform
// layer's whole-file writers (WriteFileAtomically, CreateFileAtomically,
// CopyFileReplacing). The routines keep no state; safe from any thread on
// different paths.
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

// Creates the new file beside `path`, lets `fill` write it (0 or a negated
// error number), flushes it and puts it in place of `path`; siblings that
// killed writers left go (AbandonedFiles.h). 0 or a negated error number;
// on failure `path` is as it was and nothing of the new file stays. The
// files are opened through `env`.
int ReplaceFileWith(const std::string& path, const std::function<int(OsFile&)>& fill,
                    Env& env = Env::Default());

}  // namespace platform
