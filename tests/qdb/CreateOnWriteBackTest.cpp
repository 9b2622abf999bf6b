// A database opened under a name that does not exist, with CreateOnWriteBack
// set: no file exists until it is written back complete, and nothing stays
// when it never is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class CreateOnWriteBack : public QDBTest {
 protected:
  static void AddText(TQDB& db, std::string_view key, std::string_view text) {
    platform::MemoryStream stream;
    SetText(stream, text);
    db.AddItem(stream, key);
  }
  // Items added on the way; the data of an unprotected new file goes to a
  // private file beside the database, never under its name.
  void OpenNew(TQDB& db, const std::string& path, bool compressed) {
    db.SetCreateOnWriteBack(true);
    db.SetCompression(compressed);
    db.SetFileName(path);
    EXPECT_TRUE(db.IsNewFile());
    EXPECT_FALSE(platform::FileExists(path));
    AddText(db, "0", "first");
    AddText(db, "1", std::string(70000, 'x'));
    db.WriteInternalItem("state", "partial");
    EXPECT_FALSE(platform::FileExists(path));
  }
};

TEST_F(CreateOnWriteBack, TheFileAppearsWhenWrittenBackAndIsAsAnyOther) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "stored");
    const std::string path = Path(compressed ? "c.kmx" : "s.kmx");
    int ends = 0;
    {
      TQDB db(env_);
      db.ProgressUpdate = [&ends](TQDB&, qdb::TPercentage percent, qdb::TProgressOrigin kind) {
        if (percent == 0 && kind == qdb::TProgressOrigin::poOpening) ++ends;
      };
      OpenNew(db, path, compressed);
      db.SetFileName("");
    }
    EXPECT_EQ(ends, 1) << "opening reports its end as for an empty file";
    EXPECT_TRUE(WorkingFiles().empty());
    TQDB db(env_);
    db.SetCreateOnWriteBack(true);
    db.SetFileName(path);
    EXPECT_FALSE(db.IsNewFile());
    ASSERT_EQ(db.Count(), 2);
    EXPECT_EQ(ItemAt(db, 0), "first");
    EXPECT_EQ(ItemAt(db, 1), std::string(70000, 'x'));
    std::string state;
    EXPECT_TRUE(db.ReadInternalItem("state", state));
    EXPECT_EQ(state, "partial");
    db.SetFileName("");
  }
  EXPECT_EQ(FolderNames().size(), 2u) << "no file beside the two";
  // Without items the new file is the empty database as packed.
  const std::string empty = Path("empty.kmx");
  {
    TQDB db(env_);
    db.SetCreateOnWriteBack(true);
    db.SetFileName(empty);
    EXPECT_FALSE(platform::FileExists(empty));
    db.SetFileName("");
  }
  EXPECT_EQ(ReadFile(empty), DatabaseFile("", Int32(0)));
}

TEST_F(CreateOnWriteBack, NothingStaysWhenTheFileIsNeverWrittenBack) {
  const std::string path = Path("new.kmx");
  {
    TQDB db(env_);
    OpenNew(db, path, false);
    db.SetSaveOnClose(false);
    db.SetFileName("");
  }
  EXPECT_TRUE(FolderNames().empty());
  {
    TQDB db(env_);
    OpenNew(db, path, false);
    db.SetReadOnly(true);
    db.SetFileName("");
  }
  EXPECT_TRUE(FolderNames().empty());
  {
    TQDB db(env_);
    db.SetReadOnly(true);
    db.SetCreateOnWriteBack(true);
    db.SetFileName(path);
    EXPECT_EQ(db.Count(), 0);
    db.SetFileName("");
  }
  EXPECT_TRUE(FolderNames().empty());
  // A failing write-back, wherever it fails, leaves neither the file nor a working file.
  int failures = 0;
  for (int64_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    TQDB db(env_);
    OpenNew(db, path, false);
    const bool fired = CloseWithFailingWrite(db, nth);
    EXPECT_TRUE(WorkingFiles().empty());
    if (!fired) break;
    ++failures;
    EXPECT_TRUE(FolderNames().empty());
  }
  EXPECT_GE(failures, 3);
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"new.kmx"});
  EXPECT_TRUE(WorkingFiles().empty());
}

TEST_F(CreateOnWriteBack, AFileCreatedMeanwhileIsNotReplaced) {
  // Written in place, and (protected) packed from the working files.
  for (const bool protect : {false, true}) {
    SCOPED_TRACE(protect ? "protected" : "in place");
    const std::string path = Path("raced.kmx");
    TQDB db(env_);
    db.SetCreateOnWriteBack(true);
    db.SetFileName(path);
    if (protect) db.SetPassword("pw");
    AddText(db, "0", "mine");
    MakeDatabase("raced.kmx", {{"theirs", "kept"}});
    const std::string before = ReadFile(path);
    try {
      db.SetFileName("");
      FAIL() << "the other file was replaced";
    } catch (const qdb::EQDBFileError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The file " + path + " seems to be in use by another program");
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"raced.kmx"});
    EXPECT_TRUE(WorkingFiles().empty());
    platform::DeleteFile(path);
  }
}

}  // namespace
}  // namespace qdbtest
