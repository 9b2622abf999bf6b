// The fixture of the qdbtool tests: a private folder for the files, and the
// tool run as a process.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/Programs.h"
#include "support/RunProgram.h"

namespace {

using testing_support::RunProgram;

class QdbTool : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::mt19937 random{std::random_device{}()};
    // Absolute in the platform's own form, as the tool's messages name files.
    folder_ = platform::ExpandFileName(VI36_BINARY_DIR) + platform::kPathDelimiter +
              "qdbtool-tests-" + std::to_string(random());
    platform::CreateFolder(folder_);
    db_ = Path("mail.qdb");
  }
  void TearDown() override {
    for (const auto& e : platform::ListFolder(folder_)) platform::DeleteFile(Path(e.name));
  }

  std::string Path(std::string_view name) const {
    return folder_ + platform::kPathDelimiter + std::string(name);
  }

  static const std::string& Tool() { return testing_support::QdbToolProgram(); }
  testing_support::ProgramResult Run(std::vector<std::string> args, const std::string& input = "") {
    return RunProgram(Tool(), args, input);
  }

  // The keys `list` prints, one per line after the position.
  std::set<std::string> ListedKeys(const std::string& file) {
    const auto list = Run({"list", file});
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    std::set<std::string> keys;
    std::istringstream lines(list.out);
    std::string position, key, size;
    while (std::getline(lines, position, '\t') && std::getline(lines, key, '\t') &&
           std::getline(lines, size)) {
      keys.insert(key);
    }
    return keys;
  }

  std::string folder_;
  std::string db_;
};

}  // namespace
