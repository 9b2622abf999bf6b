// Compaction: the data section loses the bytes no entry refers to, every
// entry keeps its bytes (shared and empty ones too), and a failure at any
// write leaves the database file as it was.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "platform/OsErrors.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class Compaction : public QDBTest {
 protected:
  // 20 data bytes, 10 of them referenced: "aaaa" (a), gap, "bbbb" (b) with
  // "bb" inside it (c), an empty item in a gap (e), "II" (an internal item),
  // and a tail no entry reaches.
  std::string MakeFragmented() {
    const std::string path = Path("frag.qdb");
    WriteFile(path, DatabaseFile("aaaa----bbbb-x-IItail",
                                 IndexSection({Entry("a", 0, 4), Entry("b", 8, 4), Entry("c", 9, 2),
                                               Entry("e", 13, 0), Entry("zz", 15, 2, 1)})));
    return path;
  }

  // Every item of `db`, internal items after a '|', as one string.
  static std::string Contents(TQDB& db) {
    std::string all;
    for (int32_t i = 0; i < db.Count(); ++i) all += db.KeyAt(i) + "=" + ItemAt(db, i) + ";";
    std::string value;
    EXPECT_TRUE(db.ReadInternalItem("zz", value));
    return all + "|zz=" + value;
  }
};

constexpr std::string_view kExpected = "a=aaaa;b=bbbb;c=bb;e=;|zz=II";

TEST_F(Compaction, KeepsEveryEntrysBytesAndDropsTheRest) {
  const std::string path = MakeFragmented();
  {
    TQDB db(env_);
    db.SetFileName(path);
    EXPECT_EQ(db.DataSize(), 21);
    EXPECT_EQ(db.UnreferencedBytes(), 11);
    db.Compact();
    EXPECT_EQ(db.DataSize(), 10);
    EXPECT_EQ(db.UnreferencedBytes(), 0);
    EXPECT_EQ(Contents(db), kExpected);
    db.SetFileName("");
  }
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  EXPECT_EQ(Contents(db), kExpected);
  EXPECT_EQ(db.DataSize(), 10);
  // The shared bytes stay shared: c still lies inside b.
  EXPECT_EQ(db.EntryAt(2).Offset, db.EntryAt(1).Offset + 1);
  db.SetFileName("");
  EXPECT_TRUE(WorkingFiles().empty());
}

TEST_F(Compaction, AFailedWriteLeavesTheFileAsItWas) {
  const std::string path = MakeFragmented();
  const std::string original = ReadFile(path);
  const int diskFull = platform::OsErrorOf(platform::OsErrorKind::DiskFull);
  bool fired = true;
  int failures = 0;
  for (int64_t nth = 1; fired; ++nth) {
    SCOPED_TRACE(nth);
    TQDB db(env_);
    db.SetFileName(path);
    env_.FailWrite(nth, diskFull);
    try {
      db.Compact();
      db.SetFileName("");
    } catch (const std::exception&) {
      EXPECT_FALSE(db.IsOpen());
    }
    fired = env_.FaultFired();
    env_.FailWrite(0, 0);
    if (fired) {
      ++failures;
      EXPECT_EQ(ReadFile(path), original);
    }
    EXPECT_TRUE(WorkingFiles().empty());
    ASSERT_LT(nth, 100);
  }
  EXPECT_GT(failures, 0);
  EXPECT_LT(ReadFile(path).size(), original.size());
}

TEST_F(Compaction, AnEntryOutsideTheDataSectionChangesNothing) {
  const std::string path = Path("outside.qdb");
  WriteFile(path, DatabaseFile("aaaa--", IndexSection({Entry("a", 0, 4), Entry("x", 4, 10)})));
  TQDB db(env_);
  db.SetFileName(path);
  EXPECT_THROW(db.Compact(), qdb::EQDBIndexError);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(db.DataSize(), 6);
  EXPECT_EQ(ItemAt(db, 0), "aaaa");
  db.SetFileName("");
}

}  // namespace
}  // namespace qdbtest
