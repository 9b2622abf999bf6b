// A mailbox of a few megabytes whose one message would expand to 4 GiB: the
// run and --check report that mailbox, convert the others, and never hold
// more of the message than a message may take.
#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "platform/Files.h"
#include "support/CompressedBomb.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::RunProgram;
using testing_support::TempFolder;

#ifndef _WIN32  // the peak is read from the POSIX accounting of finished children
TEST(CompressedBomb, TheMailboxIsReportedAndTheRunStaysSmall) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR, temp / "samples");
  const std::string source = temp / NativePath("samples/tr35");
  const std::string bomb = source + NativePath("/Mail/Bomb.trm");
  // 131072 blocks of 32 KiB of one byte: 4 GiB from a file of 5 MB.
  testing_support::WriteFile(bomb, testing_support::CompressedBombFile(131072));
  const std::string refusal =
      "Item '0' of the file " + bomb + " is larger than the 67108864 bytes it may hold";
  const std::string password = temp / "samples/tr35-password.txt";

  const auto check = RunProgram(
      CliProgram(), {"--check", "--password-file", password, source, temp / "c"}, "", temp.Path());
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_NE(check.out.find(bomb + ": would fail: " + refusal + "\n"), std::string::npos)
      << check.out;

  const auto run =
      RunProgram(CliProgram(), {"--password-file", password, source, temp / "d"}, "", temp.Path());
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  // The sample's damaged mailbox is rescued: only the bomb fails.
  EXPECT_NE(run.out.find("Mailboxes failed: 1\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  " + bomb + ": " + refusal + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Mailboxes converted: 7 "), std::string::npos) << run.out;
  EXPECT_FALSE(platform::FileExists(temp / NativePath("d/Mail/Work/Bomb.kmx")));

  rusage children{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
  EXPECT_LT(children.ru_maxrss, 512 * 1024) << "KiB at the peak of the run and the check";
}
#endif

}  // namespace
