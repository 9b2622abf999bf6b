// The longest path the system's ordinary file calls take: what a program
// that opens files by their paths, as Torvane 3.6 does, can open.
#pragma once

#include <cstddef>

namespace platform {

#ifdef _WIN32
inline constexpr size_t kLongestOpenablePath = 259;  // MAX_PATH less its terminating zero
#else
inline constexpr size_t kLongestOpenablePath = 4095;  // PATH_MAX less its terminating zero
#endif

}  // namespace platform
