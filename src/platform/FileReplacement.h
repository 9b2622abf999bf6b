// Replacing a file without tearing it: the new contents go to a private
// sibling file in the same folder, are flushed to disk, and the sibling is
// renamed over the old file, so a crash leaves either the old or the new file.
//
// Used by the platform layer's whole-file writers on every system. The
// routines keep no state; safe from any thread on different paths.
#pragma once

#include <functional>
#include <string>

#include "platform/OsFile.h"

namespace platform {

// Creates a new private file beside `path`, named after it with a random
// suffix, and leaves it open in `file`. 0 or a negated error number.
int CreateSiblingFile(const std::string& path, OsFile& file, std::string& siblingPath);

// Puts the sibling `siblingPath` (closed, complete) in place of `path`; the
// sibling is removed when that fails. 0 or a negated error number.
int PutSiblingInPlace(const std::string& siblingPath, const std::string& path);

// Creates a sibling, lets `fill` write it (0 or a negated error number),
// flushes it and puts it in place of `path`. 0 or a negated error number.
int ReplaceFileWith(const std::string& path, const std::function<int(OsFile&)>& fill);

}  // namespace platform
