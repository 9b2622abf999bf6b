// Files that a killed program left beside its databases are removed; files
// still at work, and files of other names, are not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "QDBTestSupport.h"
#include "platform/writeback/AbandonedFiles.h"
#include "platform/writeback/WorkingFile.h"
#include "qdb/Packing.h"
#include "support/RunProgram.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class AbandonedFiles : public QDBTest {
 protected:
};

TEST_F(AbandonedFiles, OnlyUnheldWorkingFilesAreRemoved) {
  if (!platform::kWorkingFilesHeldLocked) GTEST_SKIP() << "working files are not held locked here";
  // A database being written in place holds its file beside it.
  TQDB db(env_);
  db.SetFileName(Path("busy.kmx"));
  platform::MemoryStream item;
  SetText(item, "bytes");
  db.AddItem(item, "0");
  std::vector<std::string> kept = FolderNames();
  ASSERT_EQ(kept.size(), 2u);  // the database and its data written in place

  for (const char* name : {"QDD0123ABCD.tmp", "QDD1f.tmp"}) WriteFile(Path(name), "left");
  for (const char* name : {"QDDXYZ.tmp", "QDD0123ABCD.TMP", "QDD.tmp", "QDD123456789.tmp",
                           "Inbox.kmx", "QIX0123ABCD.tmp"}) {
    WriteFile(Path(name), "someone's");
    kept.push_back(name);
  }
  std::sort(kept.begin(), kept.end());
  qdb::RemoveAbandonedWorkingFiles(folder_);
  EXPECT_EQ(FolderNames(), kept);

  db.SetFileName("");
  TQDB check(env_);
  check.SetFileName(Path("busy.kmx"));
  EXPECT_EQ(ItemAt(check, 0), "bytes");
  check.SetFileName("");
}

TEST_F(AbandonedFiles, SiblingsThatKilledWritersLeftGoWhenTheDatabaseIsWrittenBack) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;  // of the file before; none: no file
    bool exists;
  };
  // Packed beside the database, written in place (an empty database), and a
  // file that is not there, whose siblings may hold the only copy of it.
  const std::vector<Case> cases{
      {"packed", {{"a", "one"}}, true}, {"in place", {}, true}, {"no file", {}, false}};
  for (const bool namedOnly : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (namedOnly ? ", named working files" : ""));
      env_.SetNamedWorkingFilesOnly(namedOnly);
      const std::string db = Path("db.kmx");
      if (c.exists) MakeDatabase("db.kmx", c.items);
      WriteFile(db + ".~123", "new file of a writer killed before its rename");
      // A writer at work holds its sibling.
      platform::OsFile held;
      ASSERT_EQ(held.Open(db + ".~77", platform::OpenMode::CreateNew), 0);
      ASSERT_EQ(held.Lock(true), 0);
      for (const char* other : {"db.kmx.~12x", "db.kmx.~", "other.kmx.~5"}) {
        WriteFile(Path(other), "not a sibling of the file written");
      }

      TQDB writer(env_);
      writer.SetCreateOnWriteBack(true);
      writer.SetFileName(db);
      platform::MemoryStream item;
      SetText(item, "two");
      writer.AddItem(item, "b");
      writer.SetFileName("");

      std::vector<std::string> expected{"db.kmx", "db.kmx.~", "db.kmx.~12x", "db.kmx.~77",
                                        "other.kmx.~5"};
      if (!c.exists) {
        expected.push_back("db.kmx.~123");
        std::sort(expected.begin(), expected.end());
      }
      EXPECT_EQ(FolderNames(), expected);
      TQDB check(env_);
      check.SetFileName(db);
      EXPECT_EQ(check.Count(), static_cast<int32_t>(c.items.size() + 1));
      EXPECT_EQ(ItemAt(check, check.Count() - 1), "two");
      check.SetFileName("");

      held.Close();
      for (const auto& name : FolderNames()) platform::DeleteFile(Path(name));
    }
  }
}

TEST_F(AbandonedFiles, ANewFileNamedBesideItsDatabaseIsHeldUntilItsWriterLetsGo) {
  // The instant between naming the new file as a sibling and renaming it
  // over the database: a second writer must not take it for abandoned.
  for (const bool namedOnly : {true, false}) {
    SCOPED_TRACE(namedOnly ? "named working file" : "unnamed where the system has them");
    env_.SetNamedWorkingFilesOnly(namedOnly);
    const std::string db = MakeDatabase("db.kmx", {{"a", "one"}});
    platform::OsFile holder;
    const std::string working = qdb::BeginFileInPlace(env_, db, holder);
    ASSERT_FALSE(working.empty());
    const std::string sibling = db + ".~5";
    ASSERT_TRUE(platform::CommitWorkingFile(working, sibling, true));

    platform::RemoveAbandonedSiblings(db);
    EXPECT_TRUE(platform::FileExists(sibling));
    holder.Close();
    // The sibling outlives its working name, and goes as soon as no one holds it.
    ASSERT_TRUE(platform::FileExists(sibling));
    platform::RemoveAbandonedSiblings(db);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"db.kmx"});
    platform::DeleteFile(db);
  }
}

#if defined(_WIN32) || defined(__linux__)

constexpr const char* kChildFolder = "VI36_ABANDONED_FILES_FOLDER";

std::string Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : platform::ListFolder(folder)) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  std::string text;
  for (const auto& name : names) text += name + "\n";
  return text;
}

// Run by the test below in a program of its own, which it kills: writes a
// new database in place beside its file, notes the files it sees, and waits.
TEST(AbandonedFilesChild, DISABLED_WritesANewDatabaseUntilKilled) {
  const char* folder = std::getenv(kChildFolder);
  ASSERT_NE(folder, nullptr);
  const std::string base = std::string(folder) + platform::kPathDelimiter;
  platform::Env env;
  env.SetTempDirectory(base + "temp");
  TQDB db(env);
  db.SetCreateOnWriteBack(true);
  db.SetFileName(base + "new.kmx");
  platform::MemoryStream item;
  for (int i = 0; i < 3; ++i) {
    SetText(item, "item " + std::to_string(i));
    db.AddItem(item, std::to_string(i));
  }
  WriteFile(base + "seen", Names(folder) + "temp:\n" + Names(base + "temp"));
  std::this_thread::sleep_for(std::chrono::minutes(2));
}

TEST_F(AbandonedFiles, AProgramKilledWhileWritingLeavesNoWorkingFile) {
  testing_support::SetEnvironment(kChildFolder, folder_);
  testing_support::ProgramResult run;
#ifdef _WIN32
  const int times[] = {6, 30};  // a program starts slowly under an emulator
#else
  const int times[] = {2, 10};
#endif
  for (const int seconds : times) {
    run = testing_support::RunProgramWithin(
        seconds, std::string(VI36_BINARY_DIR) + "/tests/test_qdb",
        {"--gtest_also_run_disabled_tests", "--gtest_filter=AbandonedFilesChild.*"});
    // A start slower than the time given is tried once more with longer.
    if (platform::FileExists(Path("seen"))) break;
  }
  testing_support::SetEnvironment(kChildFolder, "");
  EXPECT_TRUE(run.timedOut) << run.out;
  const std::string seen = ReadFile(Path("seen"));
#ifdef _WIN32
  // The working files had names while the program ran.
  EXPECT_NE(seen.find("QDD"), std::string::npos) << seen;
  EXPECT_NE(seen.find("QIX"), std::string::npos) << seen;
#endif
  EXPECT_NE(seen.find("temp:"), std::string::npos) << seen;
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"seen"});
  EXPECT_TRUE(WorkingFiles().empty());
}

#endif

}  // namespace
}  // namespace qdbtest
