// The command line under the signals of an impatient user or a closed pipe.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "qdb/QDB.h"
#include "support/Programs.h"
#include "support/ScopedTempFolderSetting.h"
#include "support/TempFolder.h"
#include "support/WorkingFiles.h"

namespace {

using testing_support::CliProgram;
using testing_support::ReadFile;
using testing_support::TempFolder;

// Starts the program with its output streams in files, or standard output
// on `stdoutFd` when one is given.
pid_t Start(const std::vector<std::string>& arguments, const std::string& outPath,
            const std::string& errPath, int stdoutFd = -1) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(CliProgram().c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int out =
        stdoutFd >= 0 ? stdoutFd : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(CliProgram().c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

int WaitFor(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

class StopSignalTest : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 40000;  // one mailbox that takes a while
    options.mailboxes = 1;
    options.bodyBytes = 300;
    sample::WriteInstallation(source_, options);
    testing_support::MakeFolders(temp_ / "tmp");
  }
  // No working file is left in the temporary folder or beside the destination.
  void ExpectNoWorkingFiles(const std::string& dest) {
    EXPECT_EQ(testing_support::ListTree(temp_ / "tmp"), "");
    const std::string tree = testing_support::ListTree(dest);
    EXPECT_EQ(tree.find(".~"), std::string::npos) << tree;
  }
  TempFolder temp_;
  std::string source_ = temp_ / "src";
  testing_support::ScopedTempFolderSetting tmp_{temp_ / "tmp"};
};

TEST_F(StopSignalTest, SigintAndSigtermStopSoundlyWithTheirStatus) {
  for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    const std::string dest = temp_ / ("out" + std::to_string(signal));
    const pid_t child = Start({source_, dest}, temp_ / "out.txt", temp_ / "err.txt");
    // The signal comes once the mailbox has a quarter megabyte of messages
    // written beside it, well before its end.
    const std::string mailFolder = dest + "/Mail/Work/";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto begun = [&] {
      for (const auto& file : testing_support::WorkingFilesIn(mailFolder, child)) {
        std::error_code error;
        if (std::filesystem::file_size(file, error) > 256 * 1024 && !error) return true;
      }
      return false;
    };
    while (!begun() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(child, signal);
    EXPECT_EQ(WaitFor(child), status) << ReadFile(temp_ / "err.txt");
    const std::string out = ReadFile(temp_ / "out.txt");
    EXPECT_NE(out.find("The migration was stopped before its end.\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 19), "Migration stopped.\n");
    // The mailbox cut short is a sound database holding what was converted.
    ASSERT_TRUE(platform::FileExists(dest + "/Mail/Work/Inbox.kmx")) << out;
    qdb::TQDB mailbox;
    mailbox.SetReadOnly(true);
    mailbox.SetFileName(dest + "/Mail/Work/Inbox.kmx");
    EXPECT_GT(mailbox.Count(), 0);
    EXPECT_LT(mailbox.Count(), 40000);
    mailbox.SetFileName("");
    EXPECT_FALSE(platform::FileExists(dest + "/Signatures/Work.sig"));  // nothing after the stop
    ExpectNoWorkingFiles(dest);
  }
}

TEST_F(StopSignalTest, SigintStopsAVerificationWhichLeavesNothing) {
  const std::string dest = temp_ / "out";
  const pid_t run = Start({"--quiet", source_, dest}, temp_ / "out.txt", temp_ / "err.txt");
  ASSERT_EQ(WaitFor(run), 0) << ReadFile(temp_ / "err.txt");
  const std::string before = testing_support::SnapshotTree(temp_.Path());
  const pid_t child = Start({"--verify", source_, dest}, temp_ / "verify.txt", temp_ / "err.txt");
  // Well before 40,000 messages are made again and looked for.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(child, SIGINT);
  EXPECT_EQ(WaitFor(child), 130) << ReadFile(temp_ / "err.txt");
  EXPECT_EQ(ReadFile(temp_ / "verify.txt"), "Verification stopped: nothing was verified.\n");
  std::filesystem::remove(temp_ / "verify.txt");
  EXPECT_EQ(testing_support::SnapshotTree(temp_.Path()), before);
}

TEST_F(StopSignalTest, AClosedPipeIsAWriteErrorNotADeath) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);  // nobody reads
  const std::string dest = temp_ / "out";
  const pid_t child = Start({source_, dest}, "", temp_ / "err.txt", pipeEnds[1]);
  ::close(pipeEnds[1]);
  EXPECT_EQ(WaitFor(child), 3);  // not killed by SIGPIPE
  EXPECT_NE(ReadFile(temp_ / "err.txt").find("could not be written"), std::string::npos);
  // The run itself went to its end.
  EXPECT_TRUE(platform::FileExists(dest + "/Signatures/Work.sig"));
  ExpectNoWorkingFiles(dest);
}

}  // namespace

#endif
