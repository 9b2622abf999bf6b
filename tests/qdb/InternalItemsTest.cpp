// Internal items: stored beside the ordinary items, written back with the
// file, never counted or listed, and found by key alone.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

class InternalItems : public QDBTest {
 protected:
  // The internal item `key` of the file at `path`, or "(none)".
  std::string StoredValue(const std::string& path, std::string_view key) {
    TQDB db(env_);
    db.SetReadOnly(true);
    db.SetFileName(path);
    std::string value;
    if (!db.ReadInternalItem(key, value)) value = "(none)";
    db.SetFileName("");
    return value;
  }
};

TEST_F(InternalItems, AreWrittenBackButNeitherCountedNorListed) {
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "stored");
    const std::string path = Path(compressed ? "c.qdb" : "s.qdb");
    {
      TQDB db(env_);
      db.SetCompression(compressed);
      db.SetFileName(path);
      platform::MemoryStream item;
      SetText(item, "ordinary bytes");
      db.AddItem(item, "0");
      db.WriteInternalItem("Progress", "three messages");
      // An ordinary item of the same key is another item.
      SetText(item, "ordinary progress");
      db.AddItem(item, "progress");
      EXPECT_EQ(db.Count(), 2);
      db.SetFileName("");
    }
    TQDB db(env_);
    db.SetFileName(path);
    EXPECT_EQ(db.Count(), 2);
    EXPECT_EQ(db.KeyAt(0), "0");
    EXPECT_EQ(db.KeyAt(1), "progress");
    EXPECT_EQ(ItemAt(db, 1), "ordinary progress");
    ASSERT_EQ(db.InternalCount(), 1);
    EXPECT_EQ(db.InternalEntryAt(0).Flags, qdb::TIndex::kInternal) << "stored, not compressed";
    std::string value;
    ASSERT_TRUE(db.ReadInternalItem("PROGRESS", value)) << "keys compare ignoring case";
    EXPECT_EQ(value, "three messages");
    db.SetFileName("");
  }
  // The stored bytes are the value itself, found through an entry with flag bit 0.
  const std::string file = ReadFile(Path("s.qdb"));
  EXPECT_NE(file.find("three messages"), std::string::npos);
  EXPECT_NE(file.find(std::string("Progress\0", 9)), std::string::npos);
}

TEST_F(InternalItems, ValuesWithZeroBytesAndEmptyValuesKeepTheirLength) {
  const std::string path = Path("z.qdb");
  const std::string withZero("a\0b\0", 4);
  {
    TQDB db(env_);
    db.SetFileName(path);
    db.WriteInternalItem("zero", withZero);
    db.WriteInternalItem("empty", "");
    db.SetFileName("");
  }
  EXPECT_EQ(StoredValue(path, "zero"), withZero);
  EXPECT_EQ(StoredValue(path, "empty"), "");
  EXPECT_EQ(StoredValue(path, "other"), "(none)");
}

TEST_F(InternalItems, ReplaceAndDeleteLastUntilTheNextWriteBack) {
  const std::string path = MakeDatabase("r.qdb", {{"a", "1"}, {"b", "2"}});
  {
    TQDB db(env_);
    db.SetFileName(path);
    db.WriteInternalItem("state", "first");
    db.WriteInternalItem("gone", "soon");
    db.WriteInternalItem("STATE", "second, longer than the first");
    std::string value;
    ASSERT_TRUE(db.ReadInternalItem("state", value));
    EXPECT_EQ(value, "second, longer than the first");
    EXPECT_TRUE(db.DeleteInternalItem("Gone"));
    EXPECT_FALSE(db.DeleteInternalItem("gone"));
    EXPECT_EQ(db.InternalCount(), 1);
    db.SetFileName("");
  }
  EXPECT_EQ(StoredValue(path, "state"), "second, longer than the first");
  EXPECT_EQ(StoredValue(path, "gone"), "(none)");
  // A component that does not know the item writes it back unchanged.
  {
    TQDB db(env_);
    db.SetFileName(path);
    platform::MemoryStream item;
    SetText(item, "3");
    db.AddItem(item, "c");
    db.SetFileName("");
  }
  EXPECT_EQ(StoredValue(path, "state"), "second, longer than the first");
  // Closing without saving drops the change with the other index changes.
  {
    TQDB db(env_);
    db.SetSaveOnClose(false);
    db.SetFileName(path);
    db.WriteInternalItem("state", "dropped");
    db.SetFileName("");
  }
  EXPECT_EQ(StoredValue(path, "state"), "second, longer than the first");
}

TEST_F(InternalItems, NeedAnOpenWritableFile) {
  TQDB closed(env_);
  std::string value;
  EXPECT_THROW(closed.ReadInternalItem("k", value), qdb::EQDBNoFile);
  EXPECT_THROW(closed.WriteInternalItem("k", "v"), qdb::EQDBNoFile);
  EXPECT_THROW(closed.DeleteInternalItem("k"), qdb::EQDBNoFile);

  const std::string path = MakeDatabase("ro.qdb", {{"a", "1"}});
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  EXPECT_THROW(db.WriteInternalItem("k", "v"), qdb::EQDBReadOnly);
  int warned = 0;
  db.WarnReadOnly = [&warned](TQDB&) { ++warned; };
  db.WriteInternalItem("k", "v");
  EXPECT_FALSE(db.DeleteInternalItem("k"));
  EXPECT_EQ(warned, 2);
  EXPECT_FALSE(db.ReadInternalItem("k", value));
  db.SetFileName("");

  TQDB writable(env_);
  writable.SetFileName(path);
  EXPECT_THROW(writable.WriteInternalItem(std::string(256, 'k'), "v"), qdb::EQDBIndexError);
  writable.WriteInternalItem(std::string(255, 'k'), "v");
  EXPECT_TRUE(writable.ReadInternalItem(std::string(255, 'K'), value));
  writable.SetFileName("");
}

TEST_F(InternalItems, AnEntryOutsideTheDataSectionMakesTheFileNotValid) {
  struct Case {
    int32_t offset;
    int32_t size;
  };
  for (const Case c : {Case{2, 5}, Case{-1, 1}, Case{0, -3}, Case{7, 0}}) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.size));
    const std::string path = Path("bad.qdb");
    WriteFile(path, DatabaseFile("xyzab", IndexSection({Entry("state", c.offset, c.size, 1),
                                                        Entry("a", 0, 1)})));
    TQDB db(env_);
    db.SetFileName(path);
    EXPECT_EQ(db.Count(), 1);
    std::string value;
    try {
      db.ReadInternalItem("state", value);
      FAIL();
    } catch (const qdb::EQDBIndexError& e) {
      EXPECT_EQ(std::string(e.what()), "The file " + path + " is not a valid QDB file");
    }
    db.SetFileName("");
  }
}

}  // namespace
}  // namespace qdbtest
