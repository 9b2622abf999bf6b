// A file of a few megabytes whose one compressed item would expand to 4 GiB:
// every command that reads the item stops once it passes the 2147483647
// bytes an item can hold, says so and fails, and none holds the item.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "QdbToolFixture.h"
#include "support/CompressedBomb.h"
#include "support/TempFolder.h"

namespace {

// A suite of its own: the fixture is a different class in each file.
class CompressedBomb : public QdbTool {};

#ifndef _WIN32  // the outputs are counted through a POSIX shell's pipe
TEST_F(CompressedBomb, EveryReaderOfACompressedBombStopsAtTheItemLimitInLittleMemory) {
  // 131072 blocks of 32 KiB: 4 GiB expanded.
  testing_support::WriteFile(db_, testing_support::CompressedBombFile(131072));
  const std::string refusal =
      "Item '0' of the file " + db_ + " is larger than the 2147483647 bytes it may hold";
  struct Case {
    std::vector<std::string> command;
    bool piped;  // its output is the item: counted, not kept
  };
  const Case cases[] = {
      {{"get", db_, "0"}, true},
      {{"dump", db_}, true},
      {{"list", db_}, false},
      {{"verify", db_}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    if (!c.piped) {
      const auto result = Run(c.command);
      EXPECT_NE(result.exitStatus, 0);
      EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
      continue;
    }
    // The output goes through a pipe to a count, and the status to standard error.
    std::vector<std::string> args = {"-c", "{ \"$@\"; echo \"status $?\" >&2; } | wc -c", "sh",
                                     Tool()};
    args.insert(args.end(), c.command.begin(), c.command.end());
    const auto result = RunProgram("/bin/sh", args);
    EXPECT_NE(result.err.find(refusal), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("status 0"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("status "), std::string::npos) << result.err;
    if (c.command[0] == "get") EXPECT_LE(std::stoll(result.out), 2147483647LL);
  }
  // The largest of the programs run, these included: none held the item.
  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 256 * 1024) << "KiB";
}
#endif

}  // namespace
