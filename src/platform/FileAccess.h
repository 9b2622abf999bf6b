// Questions about a file's access rights that the database asks before it
// opens a file, kept apart from the handle class because they work on names.
// Pure functions on the file system, safe from any thread.
#pragma once

#include <string>

namespace platform {

// True when the file exists but this process may not write it (its
// permissions or a read-only medium forbid it).
bool IsFileReadOnly(const std::string& path);

}  // namespace platform
