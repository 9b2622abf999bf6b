// Files that a killed program left beside its databases are removed; files
// still at work, and files of other names, are not.
#include <gtest/gtest.h>

#include <algorithm>

#include "QDBTestSupport.h"
#include "qdb/AbandonedFiles.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class AbandonedFiles : public QDBTest {
 protected:
};

TEST_F(AbandonedFiles, OnlyUnheldWorkingFilesAreRemoved) {
  if (!qdb::kWorkingFilesHeldLocked) GTEST_SKIP() << "working files are not held locked here";
  // A database being written in place holds its file beside it.
  TQDB db;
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
  TQDB check;
  check.SetFileName(Path("busy.kmx"));
  EXPECT_EQ(ItemAt(check, 0), "bytes");
  check.SetFileName("");
}

}  // namespace
}  // namespace qdbtest
