// A destination that cannot be written refuses the run and --check alike
// before anything is written: exit status 2 and one message that names the
// folder and the system's reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/Files.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::RunProgram;
using testing_support::TempFolder;

#ifndef _WIN32  // folder permissions are POSIX modes here
TEST(UnwritableDestination, TheRunAndTheCheckAreRefusedBeforeAnythingIsWritten) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR, temp / "samples");
  testing_support::MakeFolders(temp / "locked");
  // Permissions do not hold back the superuser: the program then runs as nobody.
  std::vector<std::string> prefix;
  if (::geteuid() == 0) {
    if (!platform::FileExists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to drop root";
    prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", CliProgram()};
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
  }
  ASSERT_EQ(::chmod((temp / "locked").c_str(), 0555), 0);
  const std::string source = temp / "samples/tr35";
  const std::string locked = temp / "locked";
  struct Case {
    std::string dest;
    std::string message;
  };
  const Case cases[] = {
      {locked, "The destination folder " + locked + " cannot be written: Permission denied.\n"},
      {locked + "/tr36", "The destination folder " + locked +
                             "/tr36 cannot be created: its folder " + locked +
                             " cannot be written: Permission denied.\n"},
  };
  for (const Case& c : cases) {
    for (const bool check : {true, false}) {
      SCOPED_TRACE(c.dest + (check ? " --check" : ""));
      std::vector<std::string> args = prefix;
      if (check) args.push_back("--check");
      args.insert(args.end(), {source, c.dest});
      const auto result = prefix.empty() ? RunProgram(CliProgram(), args, "", temp.Path())
                                         : RunProgram("/usr/bin/setpriv", args, "", temp.Path());
      EXPECT_EQ(result.exitStatus, 2) << result.out;
      EXPECT_EQ(result.err, c.message);
      EXPECT_EQ(testing_support::ListTree(locked), "");
    }
  }
  ::chmod((temp / "locked").c_str(), 0755);  // so that the folder can be removed
}
#endif

}  // namespace
