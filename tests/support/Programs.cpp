#include "support/Programs.h"

namespace testing_support {

const std::string& CliProgram() {
  static const std::string path = VI36_BINARY_DIR "/src/cli/vi36dova-cli";
  return path;
}

const std::string& QdbToolProgram() {
  static const std::string path = VI36_BINARY_DIR "/tools/qdbtool/qdbtool";
  return path;
}

}  // namespace testing_support
