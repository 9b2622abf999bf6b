// Adding and fetching items: the calls the mailbox conversion makes, key
// order and uniqueness, the warnings, and internal items.
#include <gtest/gtest.h>

#include <algorithm>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

// Builds small databases in a test folder, opens them with TQDB and checks what adding and
// fetching do to counts, positions, streams, error texts and the data section. Items travel in
// both directions through memory streams, and an item's position is the rank of its key in text
// order, not the order of adding. The round trip closes its components by assigning an empty name,
// which writes the file, before another component opens it. Setting the cache size to 0 sends a
// fetch to the file instead of memory, so both paths can be compared.
class Items : public QDBTest {};

TEST_F(Items, ConversionRoundTripKeepsEveryItemCompressedOrNot) {
  for (const bool compressed : {false, true}) {
    const std::string source = Path(compressed ? "src-c.qdb" : "src.qdb");
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < 40; ++i) {
      items.emplace_back(std::to_string(i), std::string(static_cast<size_t>(i * 997), 'a' + i % 7) +
                                                std::to_string(i));
    }
    MakeDatabase(compressed ? "src-c.qdb" : "src.qdb", items, compressed);

    TQDB from(env_);
    from.SetReadOnly(true);
    from.SetFileName(source);
    ASSERT_EQ(from.Count(), 40);
    TQDB to(env_);
    to.SetCompression(compressed);
    to.SetFileName(Path("dest.qdb"));
    platform::MemoryStream stream;
    std::vector<std::string> copied;
    for (int i = 0; i < from.Count(); ++i) {
      from.SetItemIndex(i);
      stream.Clear();
      from.GetItem(stream);
      copied.push_back(Text(stream));
      to.AddItem(stream, std::to_string(to.Count()));
      EXPECT_EQ(stream.Position(), 0);
    }
    from.SetFileName("");
    to.SetFileName("");

    TQDB check(env_);
    check.SetFileName(Path("dest.qdb"));
    ASSERT_EQ(check.Count(), 40);
    // The source's item at rank r went in under the key "r".
    std::vector<std::string> expected;
    for (const auto& item : items) expected.push_back(item.second);
    std::vector<std::string> found;
    for (int i = 0; i < 40; ++i) {
      const std::string value = ItemAt(check, i);
      EXPECT_EQ(value, copied[static_cast<size_t>(std::stoi(check.KeyAt(i)))]);
      found.push_back(value);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    check.SetFileName("");
    platform::DeleteFile(Path("dest.qdb"));
    EXPECT_TRUE(WorkingFiles().empty());
  }
}

TEST_F(Items, PositionIsTheRankOfTheKey) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int i = 0; i <= 10; ++i) items.emplace_back(std::to_string(i), "item" + std::to_string(i));
  MakeDatabase("rank.qdb", items);
  TQDB db(env_);
  db.SetFileName(Path("rank.qdb"));
  EXPECT_EQ(ItemAt(db, 2), "item10");
  EXPECT_EQ(ItemAt(db, 3), "item2");
}

TEST_F(Items, AddedItemIsCurrentAndReadableFromCacheOrFile) {
  TQDB db(env_);
  db.SetFileName(Path("a.qdb"));
  for (const int32_t cacheSize : {65536, 0}) {
    db.SetCacheSize(cacheSize);
    platform::MemoryStream s;
    const std::string key = "k" + std::to_string(cacheSize);
    SetText(s, "payload" + key);
    s.SetPosition(5);
    db.AddItem(s, key);
    EXPECT_EQ(db.KeyAt(db.ItemIndex()), key);
    platform::MemoryStream out;
    db.GetItem(out);
    EXPECT_EQ(Text(out), "payload" + key);
  }
}

TEST_F(Items, DuplicateKeyFailsAndChangesNothing) {
  TQDB db(env_);
  db.SetFileName(Path("dup.qdb"));
  platform::MemoryStream s;
  SetText(s, "one");
  db.AddItem(s, "Key");
  const int64_t dataSize = db.DataSize();
  SetText(s, "two");
  try {
    db.AddItem(s, "KEY");
    FAIL() << "a key equal ignoring case was accepted";
  } catch (const qdb::EQDBIndexError& e) {
    EXPECT_STREQ(e.what(), "Duplicate keys are not allowed");
  }
  EXPECT_EQ(db.Count(), 1);
  EXPECT_EQ(db.DataSize(), dataSize);
  EXPECT_EQ(ItemAt(db, 0), "one");
}

TEST_F(Items, GetItemOverwritesFromTheStartAndKeepsALongerTail) {
  MakeDatabase("tail.qdb", {{"x", "0123456789"}});
  TQDB db(env_);
  db.SetFileName(Path("tail.qdb"));
  db.SetCacheSize(0);
  platform::MemoryStream out;
  SetText(out, std::string(100, '#'));
  out.SetPosition(50);
  db.GetItem(out);
  EXPECT_EQ(out.Size(), 100);
  EXPECT_EQ(out.Position(), 0);
  EXPECT_EQ(Text(out), "0123456789" + std::string(90, '#'));
}

TEST_F(Items, TheCacheKeepsOnlyTheItemNotTheTailOfALongerStream) {
  for (const bool compressed : {false, true}) {
    const std::string name = compressed ? "c.qdb" : "u.qdb";
    MakeDatabase(name, {{"x", "0123456789"}}, compressed);
    TQDB db(env_);
    db.SetFileName(Path(name));
    platform::MemoryStream out;
    SetText(out, std::string(100, '#'));
    db.GetItem(out);
    EXPECT_EQ(Text(out), "0123456789" + std::string(90, '#')) << name;
    platform::MemoryStream again;
    db.GetItem(again);
    EXPECT_EQ(Text(again), "0123456789") << name << ": the cached copy";
    EXPECT_EQ(db.CacheFrequency(), 50) << name << ": the second fetch came from the cache";
  }
}

TEST_F(Items, EmptyItemHasStoredSizeZeroAtTheDataLength) {
  TQDB db(env_);
  db.SetFileName(Path("empty-item.qdb"));
  platform::MemoryStream s;
  SetText(s, "abc");
  db.AddItem(s, "a");
  SetText(s, "");
  db.AddItem(s, "b");
  EXPECT_EQ(db.EntryAt(1).StoredSize, 0);
  EXPECT_EQ(db.EntryAt(1).Offset, 3);
  EXPECT_EQ(ItemAt(db, 1), "");
}

TEST_F(Items, WarningsCallTheirEventOrRaise) {
  const std::string path = MakeDatabase("w.qdb", {{"a", "1"}, {"b", "2"}});
  TQDB db(env_);
  db.SetFileName(path);
  EXPECT_THROW(db.SetItemIndex(2), qdb::EQDBOutOfBounds);
  EXPECT_THROW(db.SetItemIndex(-1), qdb::EQDBOutOfBounds);
  int outOfBounds = 0;
  db.WarnOutOfBounds = [&](TQDB&) { ++outOfBounds; };
  db.SetItemIndex(1);
  db.SetItemIndex(2);
  EXPECT_EQ(outOfBounds, 1);
  EXPECT_EQ(db.ItemIndex(), 1);

  int navigations = 0;
  db.OnNavigate = [&](TQDB&) { ++navigations; };
  db.SetItemIndex(1);
  EXPECT_EQ(navigations, 1) << "setting the same position navigates again";

  db.SetReadOnly(true);
  platform::MemoryStream s;
  SetText(s, "zz");
  s.SetPosition(1);
  try {
    db.AddItem(s, "c");
    FAIL();
  } catch (const qdb::EQDBReadOnly& e) {
    EXPECT_EQ(std::string(e.what()), path + " is marked as read-only");
  }
  int readOnly = 0;
  db.WarnReadOnly = [&](TQDB&) { ++readOnly; };
  s.SetPosition(1);
  db.AddItem(s, "c");
  EXPECT_EQ(readOnly, 1);
  EXPECT_EQ(db.Count(), 2);
  EXPECT_EQ(s.Position(), 0);

  TQDB empty(env_);
  empty.SetFileName(Path("e.qdb"));
  platform::MemoryStream out;
  try {
    empty.GetItem(out);
    FAIL();
  } catch (const qdb::EQDBNoData& e) {
    EXPECT_EQ(std::string(e.what()), "File " + Path("e.qdb") + " is empty");
  }
  int noData = 0;
  empty.WarnNoData = [&](TQDB&) { ++noData; };
  empty.GetItem(out);
  empty.SetItemIndex(0);
  EXPECT_EQ(noData, 2);

  TQDB closed(env_);
  try {
    closed.GetItem(out);
    FAIL();
  } catch (const qdb::EQDBNoFile& e) {
    EXPECT_STREQ(e.what(), "Illegal operation - no file assigned");
  }
  EXPECT_THROW(closed.AddItem(out, "k"), qdb::EQDBNoFile);
}

TEST_F(Items, CaseSensitiveFlagReadsOnlyAOneByteValueOfOne) {
  struct Case {
    std::string stored;
    bool flag;
  };
  const Case cases[] = {{"\1", true}, {"\2", false}, {"\1\1", false}, {"", false}};
  for (const auto& c : cases) {
    const std::string data = "xy" + c.stored;
    const std::string index =
        IndexSection({Entry("qdbcasesensitive", 2, static_cast<int32_t>(c.stored.size()), 1),
                      Entry("b", 1, 1), Entry("a", 0, 1)});
    const std::string path = Path("cs.qdb");
    WriteFile(path, DatabaseFile(data, index));
    TQDB db(env_);
    db.SetFileName(path);
    EXPECT_TRUE(db.InternalItemExists("QDBCaseSensitive"));
    EXPECT_EQ(db.GetInternalFlag("QDBCaseSensitive"), c.flag);
    EXPECT_EQ(db.KeysCaseSensitive(), c.flag);
    EXPECT_EQ(db.Count(), 2) << "internal items are not counted";
    platform::MemoryStream s;
    SetText(s, "B");
    if (c.flag) {
      db.AddItem(s, "A");
      EXPECT_EQ(db.Count(), 3);
    } else {
      EXPECT_THROW(db.AddItem(s, "A"), qdb::EQDBIndexError);
    }
    try {
      db.GetInternalFlag("missing");
      FAIL();
    } catch (const qdb::EQDBBadKey& e) {
      EXPECT_STREQ(e.what(), "The key 'missing' does not exist");
    }
    db.SetFileName("");
  }
}

}  // namespace
}  // namespace qdbtest
