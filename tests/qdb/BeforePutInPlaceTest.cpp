// The write-back's last moment: the new file, complete and flushed, can be
// read back before it replaces the old one, and a check that fails keeps the
// old file.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "QDBTestSupport.h"
#include "qdb/QDB.h"

namespace {

using qdbtest::QDBTest;

class BeforePutInPlaceTest : public QDBTest {};

// What the new file holds, read as a reader would, without its writer's lock.
std::string ReadBack(const std::string& newFile, const std::string& password) {
  qdb::TQDB reader;
  reader.SetReadOnly(true);
  reader.SetUnlockedRead(true);
  reader.SetAddsDefaultExtension(false);
  reader.OnDemandPassword = [&](qdb::TQDB&, qdb::TPassword& answer) { answer = password; };
  reader.SetFileName(newFile);
  std::string items;
  for (int32_t i = 0; i < reader.Count(); ++i) {
    items += reader.KeyAt(i) + "=" + qdbtest::ItemAt(reader, i) + ";";
  }
  reader.SetFileName("");
  return items;
}

TEST_F(BeforePutInPlaceTest, TheNewFileIsReadBackAndAFailedCheckKeepsTheOldOne) {
  for (const char* password : {"", "sesame"}) {
    SCOPED_TRACE(*password ? "protected" : "unprotected");
    const std::string path = Path(std::string("box") + (*password ? "p" : "u") + ".qdb");
    {
      qdb::TQDB db;
      db.SetFileName(path);
      if (*password) db.SetPassword(password);
      platform::MemoryStream item;
      qdbtest::SetText(item, "first");
      db.AddItem(item, "a");
      db.SetFileName("");
    }
    const std::string before = qdbtest::ReadFile(path);
    for (const bool fails : {true, false}) {
      SCOPED_TRACE(fails ? "the check fails" : "the check passes");
      qdb::TQDB db;
      db.OnDemandPassword = [&](qdb::TQDB&, qdb::TPassword& answer) { answer = password; };
      db.SetFileName(path);
      platform::MemoryStream item;
      qdbtest::SetText(item, "second");
      db.AddItem(item, "b");
      std::string seen;
      db.BeforePutInPlace = [&](const std::string& newFile) {
        seen = ReadBack(newFile, password);
        if (fails) throw std::runtime_error("not what was written");
      };
      if (fails) {
        EXPECT_THROW(db.SetFileName(""), std::runtime_error);
        EXPECT_EQ(qdbtest::ReadFile(path), before);
      } else {
        db.SetFileName("");
        EXPECT_NE(qdbtest::ReadFile(path), before);
      }
      EXPECT_EQ(seen, "a=first;b=second;");
      for (const std::string& name : FolderNames()) {
        EXPECT_TRUE(name.ends_with(".qdb")) << name << " was left beside the database";
      }
      EXPECT_TRUE(WorkingFiles().empty());
    }
  }
}

}  // namespace
