// Converted mail compared across runs: a converted message's boundaries
// carry the time of day it was converted, so two runs differ there only.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// A payload with its message boundaries' time stamps masked.
std::string MaskBoundaries(std::string_view payload);

}  // namespace testing_support
