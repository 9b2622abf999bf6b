// Assigning FileName: opening, closing, creating, the lock against a second
// writer, and that no working file outlives an opening or a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "QDBTestSupport.h"
#include "platform/OsErrors.h"
#include "platform/writeback/ReplacementLock.h"
#include "platform/writeback/WorkingFile.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class Lifecycle : public QDBTest {};

TEST_F(Lifecycle, AssigningNames) {
  TQDB db(env_);
  int assigned = 0;
  db.OnFileAssigned = [&](TQDB&) { ++assigned; };
  db.SetFileName("");
  EXPECT_EQ(assigned, 0) << "an empty name on a closed component does nothing";
  EXPECT_FALSE(db.IsOpen());

  db.SetFileName(Path("noext"));
  EXPECT_EQ(db.FileName(), Path("noext.QDB"));
  EXPECT_TRUE(platform::FileExists(Path("noext.QDB")));
  EXPECT_EQ(WorkingFiles().size(), 2u) << "a data and an index working file while open";

  db.SetFileName(Path("sub/../noext.QDB"));
  EXPECT_EQ(assigned, 1) << "the same full path does nothing";
  const auto working = WorkingFiles();
  db.SetFileName(Path("noext"));
  db.SetFileName(Path("noext"));
  EXPECT_EQ(assigned, 1) << "the open name without its extension does nothing";
  EXPECT_EQ(WorkingFiles(), working) << "a close and reopen makes new working files";
  db.SetFileName(Path("NOEXT.QDB"));
  EXPECT_EQ(assigned, 2) << "another letter case is another name";
  db.SetFileName("");
  EXPECT_TRUE(WorkingFiles().empty());
  EXPECT_EQ(db.AboutVersion(), "2.11");
  db.SetAboutVersion("9.99");
  EXPECT_EQ(db.AboutVersion(), "2.11");
}

#ifdef _WIN32
TEST_F(Lifecycle, OpeningWaitsWhileAnotherWriterPutsItsFileInPlace) {
  // A writer that closes lets go of the old file before its new one stands
  // under the name: an opener in that moment would write back a file without
  // the writer's items.
  using namespace std::chrono_literals;
  const std::string file = MakeDatabase("mail.qdb", {{"a", "1"}});
  std::atomic<bool> opened{false};
  std::thread opener;
  {
    const platform::ReplacementLock replacing(file);
    opener = std::thread([&] {
      TQDB db(env_);
      db.SetFileName(file);
      opened = true;
      db.SetFileName("");
    });
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(opened);
  }
  opener.join();
  EXPECT_TRUE(opened);
}
#endif

#ifdef __linux__
TEST_F(Lifecycle, UnnamedWorkingFilesShowInNoFolderAndCommitInPlace) {
  // A killed program leaves no working file when no working file has a name:
  // neither the two in the temporary folder nor the new database file beside
  // the old one, until it is linked in place at closing.
  env_.SetNamedWorkingFilesOnly(false);
  const std::string existing = MakeDatabase("old.qdb", {{"a", "1"}});
  const std::string created = Path("new.qdb");
  const auto others = [&] {
    std::vector<std::string> names;
    for (const auto& entry : platform::ListFolder(folder_)) {
      if (entry.name != "temp" && entry.name != "old.qdb" && entry.name != "new.qdb") {
        names.push_back(entry.name);
      }
    }
    return names;
  };
  {
    TQDB grown(env_);
    grown.SetFileName(existing);
    TQDB fresh(env_);
    fresh.SetFileName(created);
    platform::MemoryStream s;
    SetText(s, "2");
    grown.AddItem(s, "b");
    fresh.AddItem(s, "b");
    EXPECT_TRUE(WorkingFiles().empty());
    EXPECT_TRUE(others().empty());
  }
  EXPECT_TRUE(WorkingFiles().empty());
  EXPECT_TRUE(others().empty());
  EXPECT_EQ(ReadFile(existing),
            DatabaseFile("12", IndexSection({Entry("b", 1, 1), Entry("a", 0, 1)})));
  EXPECT_EQ(ReadFile(created), DatabaseFile("2", IndexSection({Entry("b", 0, 1)})));
}
#endif

TEST_F(Lifecycle, SaveOnCloseClearKeepsOldItemsAndTheLongerDataSection) {
  const std::string path = MakeDatabase("s.qdb", {{"a", "old"}});
  {
    TQDB db(env_);
    db.SetSaveOnClose(false);
    db.SetFileName(path);
    platform::MemoryStream s;
    SetText(s, "new");
    db.AddItem(s, "b");
    db.SetFileName("");
  }
  EXPECT_EQ(ReadFile(path), DatabaseFile("oldnew", IndexSection({Entry("a", 0, 3)})));
}

TEST_F(Lifecycle, DestroyingAnOpenComponentWritesTheFile) {
  const std::string path = Path("d.qdb");
  {
    TQDB db(env_);
    db.SetFileName(path);
    platform::MemoryStream s;
    SetText(s, "v");
    db.AddItem(s, "k");
  }
  EXPECT_EQ(ReadFile(path), DatabaseFile("v", IndexSection({Entry("k", 0, 1)})));
  EXPECT_TRUE(WorkingFiles().empty());
}

TEST_F(Lifecycle, AWriterThatLocksAReplacedFileOpensTheNewOne) {
  // The second writer opens the file; before it takes the lock, the first
  // writer opens it, adds an item and renames its new file over the name.
  // The second one then locks a file that is no longer the database, and
  // writing back from it would drop the first one's item.
  const std::string path = MakeDatabase("race.qdb", {{"a", "1"}});
  env_.AfterOpen(path, [&] {
    TQDB first(env_);
    first.SetFileName(path);
    platform::MemoryStream s;
    SetText(s, "2");
    first.AddItem(s, "b");
    first.SetFileName("");
  });
  TQDB second(env_);
  second.SetFileName(path);
  env_.AfterOpen({}, nullptr);
  EXPECT_EQ(second.Count(), 2) << "the file as the first writer left it";
  platform::MemoryStream s;
  SetText(s, "3");
  second.AddItem(s, "c");
  second.SetFileName("");

  TQDB reader(env_);
  reader.SetReadOnly(true);
  reader.SetFileName(path);
  ASSERT_EQ(reader.Count(), 3);
  EXPECT_EQ(reader.KeyAt(0) + reader.KeyAt(1) + reader.KeyAt(2), "abc");
}

TEST_F(Lifecycle, SecondWriterIsRefusedWhileTheFirstHoldsTheFile) {
  const std::string path = MakeDatabase("lock.qdb", {{"a", "1"}});
  TQDB first(env_);
  first.SetFileName(path);
  TQDB second(env_);
  try {
    second.SetFileName(path);
    FAIL() << "two writers opened one file";
  } catch (const qdb::EQDBFileError& e) {
    EXPECT_EQ(std::string(e.what()), "The file " + path + " seems to be in use by another program");
  }
  EXPECT_EQ(second.FileName(), "");
  EXPECT_FALSE(second.IsOpen());
  TQDB reader(env_);
  reader.SetReadOnly(true);
  EXPECT_THROW(reader.SetFileName(path), qdb::EQDBFileError);
  EXPECT_EQ(WorkingFiles().size(), 2u) << "only the first writer's working files";

  first.SetFileName("");
  second.SetFileName(path);
  EXPECT_EQ(second.Count(), 1);
  TQDB otherReader(env_);
  otherReader.SetReadOnly(true);
  EXPECT_THROW(otherReader.SetFileName(path), qdb::EQDBFileError);
  second.SetFileName("");
  TQDB r1, r2;
  r1.SetReadOnly(true);
  r2.SetReadOnly(true);
  r1.SetFileName(path);
  r2.SetFileName(path);
  EXPECT_EQ(r2.Count(), 1) << "readers share the file";
}

TEST_F(Lifecycle, ClosingPutsTheNewFileInPlaceEvenWhileAnotherProgramReadsTheOld) {
  // The component holds its file open and locked until it closes; another
  // program may hold it open for reading as well (sharing its deletion).
  for (const bool foreignReader : {false, true}) {
    SCOPED_TRACE(foreignReader ? "with a foreign reader" : "alone");
    const std::string path = MakeDatabase("held.qdb", {{"a", "1"}});
    const std::string old = ReadFile(path);
    TQDB db(env_);
    db.SetFileName(path);
    platform::MemoryStream s;
    SetText(s, "2");
    db.AddItem(s, "b");
    platform::OsFile reader;
    if (foreignReader) {
      ASSERT_EQ(reader.Open(path, platform::OpenMode::ReadOnly), 0);
    }
    db.SetFileName("");
    EXPECT_EQ(ReadFile(path),
              DatabaseFile("12", IndexSection({Entry("b", 1, 1), Entry("a", 0, 1)})));
    if (foreignReader) {
      std::string seen(old.size() + 1, '\0');
      EXPECT_EQ(reader.Read(seen.data(), seen.size()), static_cast<int64_t>(old.size()));
      EXPECT_EQ(seen.substr(0, old.size()), old) << "the reader keeps the old file";
      reader.Close();
    }
    std::vector<std::string> names;
    for (const auto& entry : platform::ListFolder(folder_)) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"held.qdb", "temp"}));
    EXPECT_TRUE(WorkingFiles().empty());
    TQDB writer(env_);  // the lock went with the old file
    writer.SetFileName(path);
    EXPECT_EQ(writer.Count(), 2);
    writer.SetFileName("");
    platform::DeleteFile(path);
  }
}

TEST_F(Lifecycle, ReadOnlyComponentCreatesAMissingFileAndWritesNothing) {
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(Path("missing.qdb"));
  db.SetFileName("");
  EXPECT_EQ(ReadFile(Path("missing.qdb")).size(), 21u);
}

TEST_F(Lifecycle, FailedOpeningLeavesNoWorkingFileAndAnEmptyName) {
  const std::string damaged = Path("damaged.qdb");
  // A sound header and data section, then an index that ends in the middle of an entry.
  WriteFile(damaged, DatabaseFile("abc", Int32(2) + Entry("b", 1, 1)));
  TQDB db(env_);
  try {
    db.SetFileName(damaged);
    FAIL();
  } catch (const qdb::EQDBIndexError& e) {
    EXPECT_EQ(std::string(e.what()), "The file " + damaged + " is not a valid QDB file");
  }
  EXPECT_EQ(db.FileName(), "");
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(WorkingFiles().empty());
  // The component is usable afterwards, and the damaged file untouched.
  EXPECT_EQ(ReadFile(damaged), DatabaseFile("abc", Int32(2) + Entry("b", 1, 1)));
  db.SetFileName(Path("fine.qdb"));
  EXPECT_TRUE(db.IsOpen());
}

TEST_F(Lifecycle, AddFailureAfterTheKeyWasInsertedRemovesTheKeyAndCloseStillSaves) {
  const std::string path = Path("fail.qdb");
  TQDB db(env_);
  db.SetFileName(path);
  platform::MemoryStream s;
  SetText(s, "first");
  db.AddItem(s, "1");
  // The write of the second item fails after its entry went in (an item of
  // more than the append buffer goes to the file at once); the entry must go again.
  SetText(s, std::string(600000, 's'));
  db.SetCacheSize(0);
  env_.FailWrite(1, platform::OsErrorOf(platform::OsErrorKind::DiskFull));
  EXPECT_THROW(db.AddItem(s, "2"), platform::Exception);
  env_.FailWrite(0, 0);
  EXPECT_EQ(db.Count(), 1);
  EXPECT_EQ(db.IndexOfKey("2"), -1);
  EXPECT_EQ(db.DataSize(), 5);
  SetText(s, "third");
  db.AddItem(s, "3");
  db.SetFileName("");
  EXPECT_EQ(ReadFile(path),
            DatabaseFile("firstthird", IndexSection({Entry("3", 5, 5), Entry("1", 0, 5)})));
  EXPECT_TRUE(WorkingFiles().empty());
}

}  // namespace
}  // namespace qdbtest
