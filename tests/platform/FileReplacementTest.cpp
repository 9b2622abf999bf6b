// Replacing a file when the writer is killed half-way: the old file stays
// whole, and no file of the writer's outlives the next write of that file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Env.h"
#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "platform/writeback/WriteBack.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : platform::ListFolder(folder)) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32

// Starts a child that replaces `path` and stops for good after writing part
// of the new contents; returns once it has. -1 when the child failed.
pid_t StartWriterThatStops(const std::string& path, platform::Env& env) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ready[0]);
    platform::ReplaceFileWith(
        path,
        [&](platform::OsFile& file) {
          file.Write("half of the new", 15);
          const char note = 'w';
          (void)::write(ready[1], &note, 1);
          for (;;) ::pause();
          return 0;
        },
        env);
    ::_exit(1);
  }
  ::close(ready[1]);
  char note = 0;
  const bool wrote = ::read(ready[0], &note, 1) == 1;
  ::close(ready[0]);
  if (!wrote) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

TEST(FileReplacement, AWriterKilledMidWayLeavesNothingPastTheNextWrite) {
  struct Case {
    const char* name;
    bool namedOnly;  // as on a file system without unnamed files
    std::vector<std::string> whileWriting;
  };
  const std::vector<Case> cases{
#ifdef __linux__
      {"unnamed", false, {"Settings.ini"}},
#endif
      {"named", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const std::string path = temp / "Settings.ini";
    WriteFile(path, "old");
    WriteFile(temp / "Other.ini.~123", "not a sibling of the file written");
    platform::Env env;
    env.SetNamedWorkingFilesOnly(c.namedOnly);
    const pid_t writer = StartWriterThatStops(path, env);
    ASSERT_GT(writer, 0);
    std::vector<std::string> seen = Names(temp.Path());
    seen.erase(std::remove(seen.begin(), seen.end(), "Other.ini.~123"), seen.end());
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    if (c.namedOnly) {
      // The named sibling, held by the writer until the kill.
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[0], "Settings.ini");
      EXPECT_EQ(seen[1].rfind("Settings.ini.~", 0), 0u) << seen[1];
    } else {
      EXPECT_EQ(seen, c.whileWriting);
    }
    EXPECT_EQ(ReadFile(path), "old");

    ASSERT_EQ(platform::WriteFileAtomically(path, "new"), 0);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"Other.ini.~123", "Settings.ini"}));
  }
}

#endif  // !_WIN32

TEST(FileReplacement, SiblingsNoProgramHoldsGoWithTheNextWriteAndHeldOnesStay) {
  // A writer killed while putting its new file in place leaves it beside the
  // file (on Windows also the old file, set aside while a reader held it,
  // and the file itself gone). A writer at work holds its sibling.
  for (const bool fileThere : {true, false}) {
    for (const bool namedOnly : {false, true}) {
      SCOPED_TRACE(std::string(fileThere ? "file there" : "no file") +
                   (namedOnly ? ", named" : ", unnamed where the system has them"));
      TempFolder temp;
      const std::string path = temp / "Settings.ini";
      if (fileThere) WriteFile(path, "old");
      WriteFile(path + ".~123", "left by a killed writer");
      const std::string held = path + ".~42";
      platform::OsFile holder;
      ASSERT_EQ(holder.Open(held, platform::OpenMode::CreateNew), 0);
      ASSERT_EQ(holder.Lock(true), 0);
      // Names a sibling would not have.
      WriteFile(path + ".~4x", "x");
      WriteFile(path + ".~", "x");
      WriteFile(temp / "Other.ini.~5", "x");
      platform::Env env;
      env.SetNamedWorkingFilesOnly(namedOnly);
      const int written = fileThere ? platform::WriteFileAtomically(path, "first", env)
                                    : platform::CreateFileAtomically(path, "first", env);
      ASSERT_EQ(written, 0);
      EXPECT_EQ(ReadFile(path), "first");
      EXPECT_EQ(Names(temp.Path()),
                (std::vector<std::string>{"Other.ini.~5", "Settings.ini", "Settings.ini.~",
                                          "Settings.ini.~42", "Settings.ini.~4x"}));
      holder.Close();
      ASSERT_EQ(platform::WriteFileAtomically(path, "second"), 0);
      EXPECT_EQ(ReadFile(path), "second");
      EXPECT_EQ(Names(temp.Path()),
                (std::vector<std::string>{"Other.ini.~5", "Settings.ini", "Settings.ini.~",
                                          "Settings.ini.~4x"}));
    }
  }
}

#ifdef _WIN32

constexpr const char* kChildFolder = "VI36_FILE_REPLACEMENT_FOLDER";

// Run by the test below in a program of its own, which it kills: replaces
// Settings.ini, notes the files it sees half-way and waits.
TEST(FileReplacementChild, DISABLED_ReplacesAFileUntilKilled) {
  const char* folder = std::getenv(kChildFolder);
  ASSERT_NE(folder, nullptr);
  const std::string base = std::string(folder) + platform::kPathDelimiter;
  platform::ReplaceFileWith(base + "Settings.ini", [&](platform::OsFile& file) {
    file.Write("half of the new", 15);
    std::string seen;
    for (const auto& name : Names(folder)) seen += name + "\n";
    WriteFile(base + "seen", seen);
    std::this_thread::sleep_for(std::chrono::minutes(2));
    return 0;
  });
}

TEST(FileReplacement, AWriterKilledMidWayLeavesNoFileOfItsOwn) {
  TempFolder temp;
  const std::string path = temp / "Settings.ini";
  WriteFile(path, "old");
  testing_support::SetEnvironment(kChildFolder, temp.Path());
  testing_support::ProgramResult run;
  // A program starts slowly under an emulator: a start slower than the time
  // given is tried once more with longer.
  for (const int seconds : {6, 30}) {
    run = testing_support::RunProgramWithin(
        seconds, std::string(VI36_BINARY_DIR) + "/tests/test_platform",
        {"--gtest_also_run_disabled_tests", "--gtest_filter=FileReplacementChild.*"});
    if (platform::FileExists(temp / "seen")) break;
  }
  testing_support::SetEnvironment(kChildFolder, "");
  EXPECT_TRUE(run.timedOut) << run.out;
  // The new file had a name of its own while it was written.
  const std::string seen = ReadFile(temp / "seen");
  EXPECT_EQ(seen.rfind("NEW", 0), 0u) << seen;
  EXPECT_NE(seen.find(".tmp\nSettings.ini\n"), std::string::npos) << seen;
  EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"Settings.ini", "seen"}));
  EXPECT_EQ(ReadFile(path), "old");
  ASSERT_EQ(platform::WriteFileAtomically(path, "new"), 0);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"Settings.ini", "seen"}));
}

TEST(FileReplacement, AFileAnotherProgramHoldsStaysAsItWasAndNothingIsLeftBesideIt) {
  // The C runtime opens files sharing reading and writing but not deletion,
  // as programs not written for replacing files do.
  TempFolder temp;
  const std::string path = temp / "Settings.ini";
  WriteFile(path, "old");
  WriteFile(temp / "plain", "x");
  std::FILE* other = std::fopen(path.c_str(), "r");
  ASSERT_NE(other, nullptr);
  // The error a plain rename over the held file meets.
  ASSERT_FALSE(platform::RenameFile(temp / "plain", path));
  const int renameError = platform::LastOsError();
  platform::DeleteFile(temp / "plain");

  const int written = platform::WriteFileAtomically(path, "new");
  const int created = platform::CreateFileAtomically(path, "new");
  std::fclose(other);
  EXPECT_EQ(written, renameError);
  EXPECT_EQ(platform::ClassifyOsError(written), platform::OsErrorKind::AccessDenied);
  EXPECT_EQ(platform::ClassifyOsError(created), platform::OsErrorKind::AlreadyExists);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"Settings.ini"});
}

#endif  // _WIN32

}  // namespace
