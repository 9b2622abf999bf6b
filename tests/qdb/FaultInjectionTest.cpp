// The database file survives a failure at every single write of closing:
// afterwards it is byte-identical to the old file or holds the complete new
// content, and no working or half-written file stays behind.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "platform/OsErrors.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class FaultInjection : public QDBTest {};

TEST_F(FaultInjection, EveryFailingWriteOfClosingLeavesTheOldFile) {
  for (const bool compressed : {false, true}) {
    const std::string path =
        MakeDatabase("f.qdb", {{"a", std::string(5000, 'a')}, {"b", "bee"}}, compressed);
    const std::string old = ReadFile(path);
    std::string complete;
    int failures = 0;
    for (int64_t nth = 1;; ++nth) {
      SCOPED_TRACE(nth);
      TQDB db(env_);
      db.SetCompression(compressed);
      db.SetFileName(path);
      platform::MemoryStream s;
      SetText(s, std::string(70000, 'n'));
      db.AddItem(s, "new");
      const bool fired = CloseWithFailingWrite(db, nth);
      EXPECT_FALSE(db.IsOpen());
      EXPECT_TRUE(WorkingFiles().empty());
      for (const auto& entry : platform::ListFolder(folder_)) {
        EXPECT_TRUE(entry.name == "f.qdb" || entry.name == "temp") << entry.name;
      }
      if (!fired) {
        complete = ReadFile(path);
        break;
      }
      ++failures;
      EXPECT_EQ(ReadFile(path), old);
    }
    EXPECT_GE(failures, 4) << "the index, the header, both sections and the flush can fail";
    TQDB check(env_);
    check.SetFileName(path);
    EXPECT_EQ(check.Count(), 3);
    EXPECT_EQ(ItemAt(check, check.IndexOfKey("new")), std::string(70000, 'n'));
    check.SetFileName("");
    platform::DeleteFile(path);
  }
}

TEST_F(FaultInjection, FailingWritesWhileOpeningLeaveNoWorkingFile) {
  const std::string path = MakeDatabase("o.qdb", {{"a", "1"}, {"b", "2"}});
  for (int64_t nth = 1;; ++nth) {
    SCOPED_TRACE(nth);
    TQDB db(env_);
    env_.FailWrite(nth, platform::OsErrorOf(platform::OsErrorKind::DiskFull));
    try {
      db.SetFileName(path);
    } catch (const qdb::EQDBError&) {
    }
    const bool fired = env_.FaultFired();
    env_.FailWrite(0, 0);
    if (!fired) break;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(WorkingFiles().empty());
  }
}

}  // namespace
}  // namespace qdbtest
