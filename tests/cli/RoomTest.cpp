// A run that would not fit in the free space of its destination or of the
// temporary folder is refused before it writes anything, unless --force is
// given; --check tells the bytes against the free space. The small disks are
// file systems in memory, mounted for the one program run in a mount
// namespace of its own; where the system allows none the test is skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;

const std::string kCli = VI36_BINARY_DIR "/src/cli/vi36dova-cli";

#ifdef __linux__
// Runs the command line with `small` mounted as a file system of `bytes`
// bytes (and TMPDIR set to `tmp` when not empty), then lists what `small`
// holds after the run, on the last line of its output.
testing_support::ProgramResult RunWithSmallDisk(const std::string& small, const char* bytes,
                                                const std::string& tmp,
                                                const std::vector<std::string>& arguments) {
  std::string script =
      "mount -t tmpfs -o size=" + std::string(bytes) + " none \"$1\" || exit 99; shift; ";
  if (!tmp.empty()) script += "export TMPDIR=\"" + tmp + "\"; ";
  script +=
      "\"$@\"; status=$?; echo; echo \"held: $(ls -A \"$0\" | tr '\\n' ' ')\"; "
      "exit $status";
  std::vector<std::string> all = {"-m", "sh", "-c", script, small, small, kCli};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgram("/usr/bin/unshare", all);
}

TEST(Room, ARunThatWouldNotFitIsRefusedBeforeItWrites) {
  TempFolder temp;
  const std::string source = temp / "src";
  sample::SampleOptions options;
  options.messages = 400;
  options.mailboxes = 2;
  sample::WriteInstallation(source, options);
  const std::string small = temp / "small";
  testing_support::MakeFolders(small);
  const std::string tmp = temp / "tmp";
  testing_support::MakeFolders(tmp);
  if (RunWithSmallDisk(small, "64k", "", {"--version"}).exitStatus != 0) {
    GTEST_SKIP() << "no mount namespace with a file system in memory here";
  }

  struct Case {
    const char* description;
    bool smallTemp;  // else the destination is on the small disk
    const char* size;
    std::vector<std::string> options;
    int exitStatus;
    const char* told;  // in the output or the errors
    bool writes;       // the run wrote at the destination
  };
  const Case cases[] = {
      {"destination too small",
       false,
       "64k",
       {},
       2,
       "The run would not fit at the destination ",
       false},
      {"destination too small, checked",
       false,
       "64k",
       {"--check"},
       1,
       "The run would not fit at the destination ",
       false},
      {"destination too small, forced", false, "64k", {"--force"}, -2, "", true},
      {"temporary folder too small",
       true,
       "64k",
       {},
       2,
       "The run would not fit in the temporary folder ",
       false},
      {"temporary folder too small, checked",
       true,
       "64k",
       {"--check"},
       1,
       "The run would not fit in the temporary folder ",
       false},
      {"room enough", false, "64m", {}, 0, "", true},
      {"room enough, checked", false, "64m", {"--check"}, 0, "Nothing would fail.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(source);
    // On the small disk, or beside it with the small disk as TMPDIR.
    arguments.push_back(c.smallTemp ? temp / "out" : small + "/out");
    const auto result = RunWithSmallDisk(small, c.size, c.smallTemp ? small : "", arguments);
    if (c.exitStatus == -2) {
      // Started: it fails on the full disk, but it is no refusal.
      EXPECT_NE(result.exitStatus, 2) << result.out << result.err;
      EXPECT_NE(result.exitStatus, 0) << result.out << result.err;
      EXPECT_EQ(result.err.find("would not fit"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(result.exitStatus, c.exitStatus) << result.out << result.err;
      EXPECT_NE((result.out + result.err).find(c.told), std::string::npos)
          << result.out << result.err;
    }
    if (c.smallTemp) {
      EXPECT_FALSE(platform::FolderExists(temp / "out"));
      continue;
    }
    const bool wrote = result.out.find("held: out") != std::string::npos;
    EXPECT_EQ(wrote, c.writes) << result.out;
  }
}
#endif

}  // namespace
