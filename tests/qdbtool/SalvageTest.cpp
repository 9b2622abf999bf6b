// qdbtool salvage as a user runs it: what a damaged mailbox still holds
// whole is written into a new file, what was lost is said, and the exit
// status tells a damaged file from a sound one.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "MessageText.h"
#include "QdbToolFixture.h"
#include "SampleWriter.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Key, bytes and where the item's stored bytes end in the file.
struct Item {
  std::string key;
  std::string bytes;
  int64_t end = 0;
};

class QdbToolSalvage : public QdbTool {
 protected:
  void MakeMailbox(int count, bool compress, const std::string& password = "") {
    sample::MessageText text(11);
    sample::WriteMailbox(
        db_, count,
        [&](int i) {
          mail::cTR3Message m;
          mail::tr3m_Reset(m);
          m.Text1 = text.Address();
          m.Text4 = text.Subject();
          m.Date = 44000.0 + i;
          for (auto& line : text.Body(200 + 50 * static_cast<size_t>(i)))
            m.TrailingLines.Append(line);
          return m;
        },
        compress, password);
  }

  static std::vector<Item> Items(const std::string& file, const std::string& password = "") {
    qdb::TQDB db;
    db.SetReadOnly(true);
    db.SetAddsDefaultExtension(false);
    db.OnDemandPassword = [password](qdb::TQDB&, qdb::TPassword& given) { given = password; };
    db.SetFileName(file);
    std::vector<Item> items;
    const int64_t dataOffset = password.empty() ? 8 : 32;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      platform::MemoryStream bytes;
      db.GetItem(bytes);
      items.push_back({db.KeyAt(i), std::string(bytes.View()),
                       dataOffset + db.EntryAt(i).Offset + db.EntryAt(i).StoredSize});
    }
    db.SetFileName("");
    return items;
  }
};

TEST_F(QdbToolSalvage, ACutMailboxGivesItsWholeMessagesAndSaysTheLossIsUnknown) {
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    MakeMailbox(20, compress);
    const auto sound = Items(db_);
    const std::string file = ReadFile(db_);
    const int64_t cut = sound[12].end + 5;  // keys "0" to "19" sort "0", "1", "10", ...
    WriteFile(db_, file.substr(0, static_cast<size_t>(cut)));
    const std::string salvaged = Path(compress ? "c.qdb" : "p.qdb");

    const auto run = Run({"salvage", db_, salvaged});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_NE(run.out.find("how many items were lost is unknown"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("deleted long ago"), std::string::npos) << run.out;

    std::vector<std::string> expected;
    for (const auto& item : sound) {
      if (item.end <= cut) expected.push_back(item.bytes);
    }
    std::vector<std::string> got;
    for (const auto& item : Items(salvaged)) got.push_back(item.bytes);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    // The last uncompressed message before the cut has no end the file shows.
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), got.begin(), got.end()));
    EXPECT_GE(got.size() + (compress ? 0 : 1), expected.size());
    EXPECT_NE(run.out.find(std::to_string(got.size()) + " items kept (0 from the index"),
              std::string::npos)
        << run.out;
  }
}

TEST_F(QdbToolSalvage, ASoundFileIsCopiedWholeWithItsKeysAndPassword) {
  MakeMailbox(6, true, "pw");
  WriteFile(Path("pw.txt"), "pw\n");
  const std::string salvaged = Path("new.qdb");
  const auto run = Run({"salvage", db_, salvaged, "--password-file", Path("pw.txt")});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("6 items kept (6 from the index, 0 found in the data)"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("0 of the 6 items the index names lost"), std::string::npos) << run.out;
  const auto before = Items(db_, "pw");
  const auto after = Items(salvaged, "pw");
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].key, after[i].key);
    EXPECT_EQ(before[i].bytes, after[i].bytes);
  }
}

TEST_F(QdbToolSalvage, RefusesAnExistingTargetAndAProtectedFileWithoutPassword) {
  MakeMailbox(3, false, "pw");
  WriteFile(Path("there.qdb"), "keep me");
  auto run = Run({"salvage", db_, Path("there.qdb"), "--password-file", db_});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("exists"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(Path("there.qdb")), "keep me");

  run = Run({"salvage", db_, Path("new.qdb")});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("protected: give --password-file"), std::string::npos) << run.err;
  EXPECT_FALSE(platform::FileExists(Path("new.qdb")));

  run = Run({"salvage", Path("missing.qdb"), Path("new.qdb")});
  EXPECT_EQ(run.exitStatus, 1);
  run = Run({"salvage", db_});
  EXPECT_EQ(run.exitStatus, 2);
  run = Run({"salvage", "--help"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.out.find("Exit status"), std::string::npos);
}

// With --any-items the entries are kept whatever they hold, and the data is
// not searched: a mailbox is not needed.
TEST_F(QdbToolSalvage, AnyItemsKeepsSoundEntriesOfAnyContent) {
  {
    qdb::TQDB db;
    db.SetFileName(db_);
    for (const std::string key : {"a", "b", "c"}) {
      platform::MemoryStream s;
      s.WriteBuffer(key.data(), 1);
      db.AddItem(s, key);
    }
    db.SetFileName("");
  }
  std::string file = ReadFile(db_);
  file[file.rfind(std::string("QIX\0", 4))] = 'X';  // the index marker
  WriteFile(db_, file);
  auto run = Run({"salvage", db_, Path("mail-form.qdb")});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(Items(Path("mail-form.qdb")).empty()) << "one byte is no 3.5 message";
  run = Run({"salvage", "--any-items", db_, Path("any.qdb")});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  const auto items = Items(Path("any.qdb"));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].key, "b");
  EXPECT_EQ(items[1].bytes, "b");
}

}  // namespace
