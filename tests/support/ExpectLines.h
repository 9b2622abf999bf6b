// Checks of a program's output by the lines it must hold.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// Each of `lines` (which may span several lines) appears in `output`.
inline void ExpectLines(const std::string& output, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_NE(output.find(line), std::string::npos) << line << " not in\n" << output;
  }
}

}  // namespace testing_support
