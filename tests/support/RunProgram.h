// Runs a program of the build as a user would, for end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
  bool timedOut = false;  // killed at the time limit
};

// Runs `program` with `arguments` (no shell involved) in the folder
// `workingFolder` (empty: this process's), standard input from `input`, and
// collects its exit status and both output streams.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input = "", const std::string& workingFolder = "");

// As RunProgram, but a program still running after `seconds` is killed and
// reported with timedOut set, so that a test that hangs still ends.
ProgramResult RunProgramWithin(int seconds, const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& input = "");

// Sets an environment variable of this process, which the programs it runs
// inherit; an empty `value` removes it.
void SetEnvironment(const char* name, const std::string& value);

}  // namespace testing_support
