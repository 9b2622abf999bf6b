// Damaged and foreign files: reported with a clear error, never followed,
// never loaded in part; an entry outside the data section fails only when
// its item is fetched; keys of another collation are sorted once.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "platform/Collation.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class DamagedFile : public QDBTest {};

TEST_F(DamagedFile, IsNotValidAtOpening) {
  const std::string goodIndex = IndexSection({Entry("a", 0, 3)});
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"three bytes", "QDB"},
      {"signature byte after QDB not zero",
       std::string("QDBX") + Int32(0) + "QIX" + '\0' + Int32(4) + Int32(0)},
      {"no index marker where data ends",
       std::string("QDB\0", 4) + Int32(3) + "abcQIY" + '\0' + Int32(4) + Int32(0)},
      {"data section shorter than its length", std::string("QDB\0", 4) + Int32(100) + "abc"},
      {"negative data length", std::string("QDB\0", 4) + Int32(-5) + "abc"},
      {"index section shorter than its length", DatabaseFile("abc", goodIndex).substr(0, 30)},
      {"index ends before the count", DatabaseFile("abc", "\1\0")},
      {"index ends inside an entry", DatabaseFile("abc", Int32(1) + "a" + '\0' + Int32(0))},
      {"a key longer than 255 characters",
       DatabaseFile("abc", IndexSection({Entry(std::string(256, 'k'), 0, 3)}))},
      {"key without its zero byte", DatabaseFile("abc", Int32(1) + std::string(40, 'k'))},
      {"absurd entry count", DatabaseFile("abc", Int32(0x7fffffff) + Entry("a", 0, 3))},
      {"negative entry count", DatabaseFile("abc", Int32(-1))},
      {"ordinary keys not unique",
       DatabaseFile("abc", IndexSection({Entry("a", 0, 1), Entry("A", 1, 1)}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("bad.qdb");
    WriteFile(path, c.bytes);
    TQDB db(env_);
    try {
      db.SetFileName(path);
      ADD_FAILURE() << "opened";
    } catch (const qdb::EQDBError& e) {
      EXPECT_EQ(std::string(e.what()), "The file " + path + " is not a valid QDB file");
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(WorkingFiles().empty());
    EXPECT_EQ(ReadFile(path), c.bytes) << "a damaged file is never rewritten";
  }
}

TEST_F(DamagedFile, AProtectedFileIsRefusedBeforeItsPasswordIsAsked) {
  const std::string path = Path("locked.qdb");
  {
    TQDB db(env_);
    db.SetFileName(path);
    db.SetPassword("pw");
    platform::MemoryStream item;
    SetText(item, "secret item");
    db.AddItem(item, "a");
  }
  const std::string good = ReadFile(path);
  ASSERT_EQ(good.substr(4, 4), std::string("QPW\0", 4));
  // Signature, marker, digest, data length: the data section begins at 32.
  const auto data = static_cast<size_t>(qdb::GetInt32(
      reinterpret_cast<const uint8_t*>(good.data()) + static_cast<std::ptrdiff_t>(28)));
  const size_t markerAt = 32 + data;
  const auto with = [&good](size_t at, const std::string& bytes) {
    std::string changed = good;
    changed.replace(at, bytes.size(), bytes);
    return changed;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"data length past the end", with(28, Int32(0x7FFFFFFF))},
      {"another index marker", with(markerAt, "QIY")},
      {"index length past the end", with(markerAt + 4, Int32(0x7FFFFFFF))},
      {"index section cut short", good.substr(0, good.size() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    TQDB db(env_);
    int asked = 0;
    db.OnDemandPassword = [&asked](TQDB&, qdb::TPassword& password) {
      ++asked;
      password = "pw";
    };
    try {
      db.SetFileName(path);
      ADD_FAILURE() << "opened";
    } catch (const qdb::EQDBError& e) {
      EXPECT_EQ(std::string(e.what()), "The file " + path + " is not a valid QDB file");
    }
    EXPECT_EQ(asked, 0) << "a damaged file asks for no password";
    EXPECT_FALSE(db.IsOpen());
    EXPECT_TRUE(WorkingFiles().empty());
    EXPECT_EQ(ReadFile(path), c.bytes);
  }
}

TEST_F(DamagedFile, EntryOutsideTheDataSectionFailsOnlyWhenFetched) {
  const std::string path = Path("outside.qdb");
  const std::string compressedGarbage = "\x05\x00\x40\xff\xff\xff\xff";
  WriteFile(path, DatabaseFile("good" + compressedGarbage,
                               IndexSection({Entry("d", 4, 7, 2), Entry("c", -1, 2),
                                             Entry("b", 2, 100), Entry("a", 0, 4)})));
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  ASSERT_EQ(db.Count(), 4);
  EXPECT_EQ(ItemAt(db, 0), "good");
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    try {
      ItemAt(db, i);
      ADD_FAILURE() << "fetched";
    } catch (const qdb::EQDBIndexError& e) {
      EXPECT_EQ(std::string(e.what()), "The file " + path + " is not a valid QDB file");
    }
  }
}

TEST_F(DamagedFile, KeysOfAnotherCollationAreSortedOnce) {
  const std::string path = Path("foreign.qdb");
  // Descending by plain bytes, which is not this collation's order for "_" and letters.
  WriteFile(path, DatabaseFile(
                      "123", IndexSection({Entry("b", 0, 1), Entry("_", 1, 1), Entry("A", 2, 1)})));
  TQDB db(env_);
  db.SetFileName(path);
  EXPECT_TRUE(db.KeysResorted());
  for (const char* key : {"b", "_", "A"}) {
    EXPECT_NE(db.IndexOfKey(key), -1) << key;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < db.Count(); ++i) keys.push_back(db.KeyAt(i));
  for (size_t i = 1; i < keys.size(); ++i) {
    EXPECT_LT(platform::CompareKeys(keys[i - 1], keys[i], false), 0);
  }
}

// An earlier build for Linux ordered keys by their folded bytes, a hyphen
// before an underscore before a letter; the Windows order, this one, is the
// reverse. Such a file is sorted when loaded; keys that this order finds
// equal ("ss" and sharp s) cannot both be found, so that file is refused.
TEST_F(DamagedFile, KeysInTheOrderOfAnEarlierLinuxBuild) {
  const std::string path = Path("earlier.qdb");
  WriteFile(path, DatabaseFile("123", IndexSection({Entry("ab", 0, 1), Entry("a_b", 1, 1),
                                                    Entry("a-b", 2, 1)})));
  TQDB db(env_);
  db.SetFileName(path);
  EXPECT_TRUE(db.KeysResorted());
  ASSERT_EQ(db.Count(), 3);
  EXPECT_EQ(db.KeyAt(0), "a_b");
  EXPECT_EQ(db.KeyAt(1), "ab");
  EXPECT_EQ(db.KeyAt(2), "a-b");
  EXPECT_EQ(db.IndexOfKey("a-b"), 2);

  const std::string twins = Path("twins.qdb");
  WriteFile(twins, DatabaseFile("12", IndexSection({Entry("\xDF", 0, 1), Entry("ss", 1, 1)})));
  TQDB other(env_);
  other.SetReadOnly(true);
  EXPECT_THROW(other.SetFileName(twins), qdb::EQDBIndexError);
}

TEST_F(DamagedFile, EveryTruncationAndEveryFlippedByteIsHandled) {
  const std::string good = ReadFile(MakeDatabase(
      "g.qdb", {{"alpha", std::string(300, 'a')}, {"beta", "bb"}, {"gamma", "ccc"}}, true));
  const auto tryOpen = [&](const std::string& bytes) {
    const std::string path = Path("t.qdb");
    WriteFile(path, bytes);
    TQDB db(env_);
    db.SetReadOnly(true);
    try {
      db.SetFileName(path);
      for (int i = 0; i < db.Count(); ++i) {
        try {
          ItemAt(db, i);
        } catch (const qdb::EQDBError&) {
        }
      }
    } catch (const qdb::EQDBError&) {
    }
  };
  for (size_t n = 0; n < good.size(); ++n) tryOpen(good.substr(0, n));
  for (size_t at = 0; at < good.size(); ++at) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
    tryOpen(bytes);
  }
  EXPECT_TRUE(WorkingFiles().empty());
}

}  // namespace
}  // namespace qdbtest
