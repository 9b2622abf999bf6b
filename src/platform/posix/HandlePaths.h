// Paths that name an open handle's file rather than a folder entry: the
// way a file without a name (O_TMPFILE) is opened again, linked into a
// folder and told apart from named files. For src/platform/posix/ alone.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kHandlePathPrefix = "/proc/self/fd/";

inline bool IsHandlePath(const std::string& path) {
  return path.compare(0, kHandlePathPrefix.size(), kHandlePathPrefix) == 0;
}

}  // namespace platform
