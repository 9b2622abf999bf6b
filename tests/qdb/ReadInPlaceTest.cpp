// A database opened read-only and without a password is read where it
// stands, with no working copy of its data section; everything else about
// it stays as with a copy.
#include <gtest/gtest.h>

#include <string>

#include "QDBTestSupport.h"
#include "qdb/DataFile.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

// Repeatable bytes whose i / 97 term stops them from simply repeating every 256 bytes, so that
// data read from a wrong offset is likely to show. With seed 1, byte 0 is 1, byte 1 is 14 and byte
// 97 is (1261 + 1 + 1) % 256 = 239.
std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 97 + seed) % 256);
  return bytes;
}

class ReadInPlace : public QDBTest {
 protected:
  // Small items, one larger than a read window, and compressed ones.
  std::string MakeMailbox(std::string_view name, bool compressed) {
    return MakeDatabase(name,
                        {{"0", "first"},
                         {"1", Pattern(100000, 1)},
                         {"2", ""},
                         {"3", Pattern(5000, 3)},
                         {"4", "last"}},
                        compressed);
  }
};

TEST_F(ReadInPlace, AReadOnlyFileGivesEveryItemAndStaysByteIdentical) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "stored");
    const std::string path = MakeMailbox(compressed ? "c.qdb" : "s.qdb", compressed);
    const std::string before = ReadFile(path);
    TQDB db(env_);
    db.SetReadOnly(true);
    db.SetFileName(path);
    EXPECT_TRUE(db.ReadsDataInPlace());
    ASSERT_EQ(db.Count(), 5);
    // Out of order, and the large item twice around the others.
    for (const int32_t i : {1, 4, 0, 3, 2, 1}) {
      const std::string expected = i == 0   ? "first"
                                   : i == 1 ? Pattern(100000, 1)
                                   : i == 2 ? ""
                                   : i == 3 ? Pattern(5000, 3)
                                            : "last";
      EXPECT_TRUE(ItemAt(db, i) == expected) << "item " << i;
    }
    platform::MemoryStream stream;
    SetText(stream, "more");
    EXPECT_THROW(db.AddItem(stream, "5"), qdb::EQDBReadOnly);
    db.SetFileName("");
    EXPECT_TRUE(ReadFile(path) == before) << "the file is unchanged";
    EXPECT_TRUE(WorkingFiles().empty());
  }
}

TEST_F(ReadInPlace, OnlyAFileThatIsOnlyReadIsReadInPlace) {
  const std::string path = MakeMailbox("rw.qdb", false);
  TQDB db(env_);
  db.SetFileName(path);
  EXPECT_FALSE(db.ReadsDataInPlace());
  EXPECT_EQ(ItemAt(db, 4), "last");
}

TEST_F(ReadInPlace, AnItemThatPointsPastTheDataSectionIsNotReadFromTheIndex) {
  // The entry claims 12 bytes of a 10-byte data section: in place, the bytes
  // after the section (the index marker) must not be served as item bytes.
  const std::string path = Path("long.qdb");
  WriteFile(path, DatabaseFile("ABCDEFGHIJ", IndexSection({Entry("0", 0, 12)})));
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  ASSERT_TRUE(db.ReadsDataInPlace());
  platform::MemoryStream stream;
  db.SetItemIndex(0);
  EXPECT_THROW(db.GetItem(stream), qdb::EQDBIndexError);
}

TEST_F(ReadInPlace, BecomingWritableWhileOpenCopiesTheDataFirst) {
  const std::string path = MakeMailbox("grow.qdb", false);
  {
    TQDB db(env_);
    db.SetReadOnly(true);
    db.SetFileName(path);
    ASSERT_TRUE(db.ReadsDataInPlace());
    EXPECT_TRUE(ItemAt(db, 3) == Pattern(5000, 3));
    db.SetReadOnly(false);
    EXPECT_FALSE(db.ReadsDataInPlace());
    platform::MemoryStream stream;
    SetText(stream, "added");
    db.AddItem(stream, "5");
    EXPECT_TRUE(ItemAt(db, 1) == Pattern(100000, 1));
    db.SetFileName("");
  }
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  ASSERT_EQ(db.Count(), 6);
  EXPECT_EQ(ItemAt(db, 0), "first");
  EXPECT_TRUE(ItemAt(db, 1) == Pattern(100000, 1));
  EXPECT_EQ(ItemAt(db, 4), "last");
  EXPECT_EQ(ItemAt(db, 5), "added");
  db.SetFileName("");
  EXPECT_TRUE(WorkingFiles().empty());
}

TEST_F(ReadInPlace, ASectionReaderSeesOnlyItsSectionAndWritesNothing) {
  const std::string bytes = Pattern(300000, 5);
  const std::string path = Path("section");
  WriteFile(path, bytes);
  qdb::TDataFile file(env_, path, qdb::TDataFile::ReadOnlySection{path, 1000, 200000});
  EXPECT_EQ(file.Size(), 200000);
  std::string got(70000, '\0');
  file.Seek(150000, platform::SeekOrigin::Begin);
  got.resize(static_cast<size_t>(file.Read(got.data(), 70000)));
  EXPECT_EQ(got.size(), 50000u) << "a read stops at the section's end";
  EXPECT_TRUE(got == bytes.substr(151000, got.size())) << "bytes of the section";
  file.Seek(10, platform::SeekOrigin::Begin);
  std::string small(100, '\0');
  ASSERT_EQ(file.Read(small.data(), 100), 100);
  EXPECT_EQ(small, bytes.substr(1010, 100));
  EXPECT_EQ(file.Write("xyz", 3), 0);
  EXPECT_ANY_THROW(file.SetSize(10));
  file.Close();
  EXPECT_TRUE(ReadFile(path) == bytes) << "the file is unchanged";
}

}  // namespace
}  // namespace qdbtest
