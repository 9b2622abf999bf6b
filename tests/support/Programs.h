// The programs of this build that the end-to-end tests run, by their paths
// in the build folder.
#pragma once

#include <string>

namespace testing_support {

// vi36dova-cli, the command-line migration program.
const std::string& CliProgram();
// qdbtool, the database tool.
const std::string& QdbToolProgram();

}  // namespace testing_support
