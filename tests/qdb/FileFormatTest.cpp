// The bytes of database files: the literal fixtures of the empty file and of
// a one-item file, the order of entries, and the keys at their limits.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

// "QDB" 00; D = 10; the 10 item bytes; "QIX" 00; X = 18; N = 1; "0" 00; Offset 0; StoredSize 10;
// Flags 0.
const std::string kOneItemFile =
    Bytes({0x51, 0x44, 0x42, 0x00, 0x0A, 0x00, 0x00, 0x00}) + "ABCDEFGHIJ" +
    Bytes({0x51, 0x49, 0x58, 0x00, 0x12, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x30,
           0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});

const std::string kEmptyFile =
    Bytes({0x51, 0x44, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x49, 0x58,
           0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});

class FileFormat : public QDBTest {};

TEST_F(FileFormat, NewNameCreatesTheTwentyOneByteEmptyFileAndSavesItAsTwenty) {
  ASSERT_EQ(kOneItemFile.size(), 44u);
  ASSERT_EQ(std::string(qdb::kEmptyFile), kEmptyFile);
  const std::string path = Path("new.qdb");
  {
    TQDB db(env_);
    db.SetReadOnly(true);
    db.SetFileName(path);
    EXPECT_EQ(ReadFile(path), kEmptyFile);
    EXPECT_EQ(db.Count(), 0);
    db.SetFileName("");
    EXPECT_EQ(ReadFile(path), kEmptyFile) << "a read-only component writes nothing back";
  }
  TQDB db(env_);
  db.SetFileName(path);
  db.SetFileName("");
  EXPECT_EQ(ReadFile(path), Bytes({0x51, 0x44, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x51, 0x49,
                                   0x58, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(WorkingFiles().empty());
}

TEST_F(FileFormat, OneItemFileIsTheFortyFourByteExample) {
  const std::string path = MakeDatabase("one.qdb", {{"0", "ABCDEFGHIJ"}});
  EXPECT_EQ(ReadFile(path), kOneItemFile);

  const std::string copy = Path("copy.qdb");
  WriteFile(copy, kOneItemFile);
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(copy);
  ASSERT_EQ(db.Count(), 1);
  EXPECT_EQ(db.KeyAt(0), "0");
  EXPECT_EQ(ItemAt(db, 0), "ABCDEFGHIJ");
}

TEST_F(FileFormat, EntriesAreWrittenInternalFirstThenDescending) {
  // Two internal items and three ordinary ones, written in an order the
  // writer must restore: internal descending, then ordinary descending.
  const std::string data = std::string("xyz") + '\1' + "p";
  const std::string index =
      IndexSection({Entry("zeta", 4, 1, 1), Entry("QDBCaseSensitive", 3, 1, 1), Entry("c", 2, 1),
                    Entry("b", 1, 1), Entry("a", 0, 1)});
  const std::string path = Path("order.qdb");
  WriteFile(path, DatabaseFile(data, index));
  {
    TQDB db(env_);
    db.SetFileName(path);
    EXPECT_EQ(db.Count(), 3);
    EXPECT_EQ(db.InternalCount(), 2);
    EXPECT_TRUE(db.KeysCaseSensitive());
    EXPECT_EQ(ItemAt(db, 0), "x");
    EXPECT_EQ(ItemAt(db, 2), "z");
    platform::MemoryStream s;
    SetText(s, "");
    db.AddItem(s, "B");  // distinct from "b" in a case-sensitive file
    db.SetFileName("");
  }
  // Case-sensitively a small letter sorts before its capital: a, b, B, c.
  const std::string expectedIndex =
      IndexSection({Entry("zeta", 4, 1, 1), Entry("QDBCaseSensitive", 3, 1, 1), Entry("c", 2, 1),
                    Entry("B", 5, 0), Entry("b", 1, 1), Entry("a", 0, 1)});
  EXPECT_EQ(ReadFile(path), DatabaseFile(data, expectedIndex));
}

TEST_F(FileFormat, KeysAtTheirLimits) {
  const std::string longKey(255, 'k');
  const std::string path = MakeDatabase("keys.qdb", {{"", "e"}, {longKey, ""}});
  const std::string bytes = ReadFile(path);
  // Entries: the 255-character key takes 256 bytes, the empty key one zero byte.
  const std::string index = IndexSection({Entry(longKey, 1, 0), Entry("", 0, 1)});
  EXPECT_EQ(bytes, DatabaseFile("e", index));

  TQDB db(env_);
  db.SetFileName(path);
  EXPECT_EQ(db.KeyAt(0), "");
  EXPECT_EQ(ItemAt(db, 1), "");
  platform::MemoryStream s;
  EXPECT_THROW(db.AddItem(s, std::string(256, 'x')), qdb::EQDBIndexError);
  EXPECT_EQ(db.Count(), 2);
}

}  // namespace
}  // namespace qdbtest
