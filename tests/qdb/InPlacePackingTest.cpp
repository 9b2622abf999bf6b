// A new unprotected database has its data written straight into the new
// file beside it; these tests hold that path to the same bytes and the same
// cleanup as packing from working files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDBTestSupport.h"
#include "qdb/QDBFormat.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class InPlacePacking : public QDBTest {
 protected:
  void AddText(TQDB& db, std::string_view key, std::string_view text) {
    platform::MemoryStream stream;
    SetText(stream, text);
    db.AddItem(stream, key);
  }
};

TEST_F(InPlacePacking, ANewFileGetsTheBytesOfTheFormat) {
  const std::string path = Path("new.qdb");
  TQDB db(env_);
  db.SetFileName(path);
  AddText(db, "0", "0123456789");
  AddText(db, "1", "abc");
  // Only the index is a working file; the data goes to a file beside the database.
  EXPECT_EQ(WorkingFiles().size(), 1u);
  EXPECT_EQ(FolderNames().size(), 2u);
  db.SetFileName("");
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"new.qdb"});
  EXPECT_TRUE(WorkingFiles().empty());
  EXPECT_EQ(ReadFile(path),
            DatabaseFile("0123456789abc", IndexSection({Entry("1", 10, 3), Entry("0", 0, 10)})));
}

TEST_F(InPlacePacking, ClosingWithoutSavingOrReadOnlyKeepsWhatTheFormatSays) {
  // Not saving keeps the index read at opening but the appended bytes;
  // read-only writes nothing at all. Either way no file stays beside it.
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly);
    const std::string path = Path("new.qdb");
    TQDB db(env_);
    db.SetFileName(path);
    AddText(db, "k", "bytes");
    if (readOnly) {
      db.SetReadOnly(true);
    } else {
      db.SetSaveOnClose(false);
    }
    db.SetFileName("");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"new.qdb"});
    EXPECT_TRUE(WorkingFiles().empty());
    EXPECT_EQ(ReadFile(path), readOnly ? std::string(qdb::kEmptyFile)
                                       : DatabaseFile("bytes", Int32(0) + std::string(1, '\0')));
    platform::DeleteFile(path);
  }
}

TEST_F(InPlacePacking, AFailingCloseLeavesTheOldFileAndNothingBesideIt) {
  const std::string path = Path("new.qdb");
  int failures = 0;
  for (int64_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    TQDB db(env_);
    db.SetFileName(path);
    AddText(db, "a", std::string(70000, 'a'));
    AddText(db, "b", "b");
    const bool fired = CloseWithFailingWrite(db, nth);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"new.qdb"});
    EXPECT_TRUE(WorkingFiles().empty());
    if (!fired) break;
    ++failures;
    EXPECT_EQ(ReadFile(path), qdb::kEmptyFile);
  }
  EXPECT_GE(failures, 3) << "the buffered data, the index, the header and the flush can fail";
  TQDB check(env_);
  check.SetFileName(path);
  EXPECT_EQ(check.Count(), 2);
  EXPECT_EQ(ItemAt(check, 0), std::string(70000, 'a'));
  EXPECT_EQ(ItemAt(check, 1), "b");
}

TEST_F(InPlacePacking, ADataLengthThatLooksLikeAPasswordMarkerIsPadded) {
  const std::string path = Path("new.qdb");
  const std::string item(static_cast<size_t>(qdb::kAmbiguousDataLength), 'q');
  {
    TQDB db(env_);
    db.SetFileName(path);
    AddText(db, "0", item);
  }
  const std::string file = ReadFile(path);
  EXPECT_EQ(file.substr(4, 4), Int32(static_cast<int32_t>(qdb::kAmbiguousDataLength + 1)));
  TQDB check(env_);
  check.SetFileName(path);
  EXPECT_FALSE(check.IsProtected());
  ASSERT_EQ(check.Count(), 1);
  EXPECT_EQ(ItemAt(check, 0), item);
}

}  // namespace
}  // namespace qdbtest
