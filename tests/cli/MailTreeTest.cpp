// The mail tree as the command line walks it: a linked folder is converted
// and listed by --check, and a link loop is reported by both and counted as
// a failure, never followed.
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/Files.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::RunProgram;
using testing_support::TempFolder;

const std::string kCli = VI36_BINARY_DIR "/src/cli/vi36dova-cli";

#ifndef _WIN32  // symbolic links need a privilege on Windows
TEST(MailTree, ALinkedFolderIsConvertedAndALoopReportedByTheRunAndTheCheck) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR, temp / "samples");
  const std::string source = temp / "samples/tr35";
  const std::string mail = source + "/Mail/";
  testing_support::MakeFolders(temp / "outside");
  testing_support::WriteFile(temp / "outside/Other.trm",
                             testing_support::ReadFile(mail + "Sent.trm"));
  ASSERT_EQ(::symlink((temp / "outside").c_str(), (mail + "Shared.fld").c_str()), 0);
  ASSERT_EQ(::symlink(mail.c_str(), (mail + "Projects.fld/Loop.fld").c_str()), 0);
  const std::string loop = "The folder " + mail + "Projects.fld/Loop.fld is a link back to " +
                           source + "/Mail, a folder above it: this link loop is not followed";
  const std::string password = temp / "samples/tr35-password.txt";

  const auto check = RunProgram(kCli, {"--check", "--password-file", password, source, temp / "c"},
                                "", temp.Path());
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_NE(check.out.find("  " + mail + "Shared.fld/Other.trm: 3 messages\n"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(loop + "\n"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("Loop.fld/"), std::string::npos) << check.out;

  const auto run =
      RunProgram(kCli, {"--password-file", password, source, temp / "d"}, "", temp.Path());
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.out.find(loop), std::string::npos) << run.out;
  EXPECT_TRUE(platform::FileExists(temp / "d/Mail/Work/Shared.fld/Other.kmx"));
  EXPECT_EQ(testing_support::ListTree(temp / "d").find("Loop.fld"), std::string::npos);
}
#endif

}  // namespace
