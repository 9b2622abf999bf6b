// Runs a program of the build as a user would, for end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `arguments` (no shell involved) in the folder
// `workingFolder` (empty: this process's), standard input from `input`, and
// collects its exit status and both output streams.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = "", const std::string& workingFolder = "");

}  // namespace testing_support
