// How much room a file system has left, for a run to tell before it starts
// whether what it would write fits.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The bytes that this user may still write on the file system holding
// `folder`; -1 when the system cannot say (the folder is missing, or the
// file system does not tell).
int64_t FreeBytesOf(const std::string& folder);

}  // namespace platform
