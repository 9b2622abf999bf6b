// The mail tree as the command line walks it: a linked folder is converted
// and listed by --check, and a link loop is reported by both and counted as
// a failure, never followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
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

  const auto check = RunProgram(
      CliProgram(), {"--check", "--password-file", password, source, temp / "c"}, "", temp.Path());
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_NE(check.out.find("  " + mail + "Shared.fld/Other.trm: 3 messages\n"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(loop + "\n"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("Loop.fld/"), std::string::npos) << check.out;

  const auto run =
      RunProgram(CliProgram(), {"--password-file", password, source, temp / "d"}, "", temp.Path());
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.out.find(loop), std::string::npos) << run.out;
  EXPECT_TRUE(platform::FileExists(temp / "d/Mail/Work/Shared.fld/Other.kmx"));
  EXPECT_EQ(testing_support::ListTree(temp / "d").find("Loop.fld"), std::string::npos);
}

// A chain of nested ".fld" folders below `top`, each holding "M.trm" with
// `mailbox` in it, made through folder-relative calls since the deepest paths
// pass what a path-taking call accepts. Returns the source path of each
// mailbox, the shallowest first.
std::vector<std::string> MakeDeepTree(const std::string& top, int depth,
                                      const std::string& mailbox) {
  const std::string name = std::string(100, 'n') + ".fld";
  std::vector<std::string> paths;
  std::string path = top;
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < depth && folder >= 0; ++level) {
    EXPECT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
    const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = next;
    path += name + "/";
    const int file = ::openat(folder, "M.trm", O_WRONLY | O_CREAT | O_EXCL, 0644);
    EXPECT_EQ(::write(file, mailbox.data(), mailbox.size()), static_cast<ssize_t>(mailbox.size()));
    ::close(file);
    paths.push_back(path + "M.trm");
  }
  if (folder >= 0) ::close(folder);
  return paths;
}

TEST(MailTree, MailboxesBeyondPathMaxAreReadAndThoseThatCannotBeWrittenReported) {
  TempFolder temp;
  // The source lies 200 characters deeper than the destination, so that some
  // mailboxes pass PATH_MAX in the source only and the deepest in both.
  const std::string deeper = temp / std::string(200, 's');
  testing_support::CopyTree(VI36_SAMPLES_DIR, deeper);
  const std::string source = deeper + "/tr35";
  const std::string mail = source + "/Mail/";
  const std::string dest = temp / "d";
  const std::vector<std::string> mailboxes =
      MakeDeepTree(mail, 40, testing_support::ReadFile(mail + "Sent.trm"));
  const std::string password = deeper + "/tr35-password.txt";

  const auto check = RunProgram(
      CliProgram(), {"--check", "--password-file", password, source, temp / "c"}, "", temp.Path());
  const auto run =
      RunProgram(CliProgram(), {"--password-file", password, source, dest}, "", temp.Path());
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  int readBeyond = 0;
  int refused = 0;
  for (const std::string& path : mailboxes) {
    SCOPED_TRACE(path.size());
    const std::string destPath =
        dest + "/Mail/Work/" + path.substr(mail.size(), path.size() - mail.size() - 4) + ".kmx";
    const std::string checkDest =
        temp / "c/Mail/Work/" + path.substr(mail.size(), path.size() - mail.size() - 4) + ".kmx";
    const bool fits = destPath.size() <= 4095;
    const std::string reason = "The path " + destPath + " is " + std::to_string(destPath.size()) +
                               " characters long, longer than the 4095 that Torvane 3.6 can open";
    const std::string checkReason =
        "The path " + checkDest + " is " + std::to_string(checkDest.size()) +
        " characters long, longer than the 4095 that Torvane 3.6 can open";
    if (fits) {
      EXPECT_NE(check.out.find("  " + path + ": 3 messages\n"), std::string::npos);
      EXPECT_TRUE(platform::FileExists(destPath));
      if (path.size() > 4095) ++readBeyond;
    } else {
      ++refused;
      EXPECT_NE(run.out.find("  " + path + ": " + reason), std::string::npos);
      EXPECT_NE(check.out.find("  " + path + ": would fail: " + checkReason), std::string::npos);
    }
  }
  EXPECT_GT(readBeyond, 0);
  EXPECT_GT(refused, 0);
  EXPECT_EQ(run.out.find("Cannot create"), std::string::npos) << run.out;
}
#endif

}  // namespace
