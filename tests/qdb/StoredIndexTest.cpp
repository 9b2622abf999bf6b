// Reading a database file's index as stored, without its password: what a
// later program compares to know the file unchanged. A damaged or short file
// gives nothing, and never a read outside it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "QDBTestSupport.h"
#include "qdb/FileLayout.h"
#include "qdb/QDB.h"
#include "qdb/QDBFormat.h"
#include "qdb/blocks/TextDigest.h"

namespace {

using qdbtest::Int32;
using qdbtest::QDBTest;
using qdbtest::ReadFile;
using qdbtest::WriteFile;

class StoredIndex : public QDBTest {
 protected:
  // A file of two items, protected with `password` when it is not empty.
  std::string MakeFile(const std::string& name, const std::string& password,
                       const std::string& secondItem = "second item") {
    const std::string path = Path(name);
    qdb::TQDB db(env_);
    db.SetFileName(path);
    if (!password.empty()) db.SetPassword(password);
    platform::MemoryStream item;
    qdbtest::SetText(item, "first item");
    db.AddItem(item, "a");
    qdbtest::SetText(item, secondItem);
    db.AddItem(item, "b");
    db.SetFileName("");
    return ReadFile(path);
  }
  std::optional<qdb::TStoredIndex> Read(const std::string& bytes) {
    WriteFile(Path("case.qdb"), bytes);
    return qdb::ReadStoredIndex(env_, Path("case.qdb"));
  }
};

// The file without its data section, whose length field is at `lengthAt`.
std::string WithoutData(const std::string& file, size_t lengthAt) {
  const auto data = static_cast<size_t>(qdb::GetInt32(
      reinterpret_cast<const uint8_t*>(file.data()) + static_cast<std::ptrdiff_t>(lengthAt)));
  return file.substr(0, lengthAt + 4) + file.substr(lengthAt + 4 + data);
}

TEST_F(StoredIndex, IsTheDigestOfAllButTheDataSectionReadWithoutThePassword) {
  const std::string plain = MakeFile("plain.qdb", "");
  const std::string locked = MakeFile("locked.qdb", "pw");
  ASSERT_EQ(locked.substr(4, 4), std::string("QPW\0", 4));

  const auto plainIndex = qdb::ReadStoredIndex(env_, Path("plain.qdb"));
  ASSERT_TRUE(plainIndex.has_value());
  EXPECT_FALSE(plainIndex->Protected);
  EXPECT_EQ(plainIndex->Digest, qdb::TextDigest(WithoutData(plain, 4)));

  // No password question is set: none may be needed.
  const auto lockedIndex = qdb::ReadStoredIndex(env_, Path("locked.qdb"));
  ASSERT_TRUE(lockedIndex.has_value());
  EXPECT_TRUE(lockedIndex->Protected);
  EXPECT_EQ(lockedIndex->Digest, qdb::TextDigest(WithoutData(locked, 28)));

  // The same items under another password, and an item of another length.
  MakeFile("other.qdb", "other");
  MakeFile("longer.qdb", "pw", "second item, longer");
  EXPECT_FALSE(qdb::ReadStoredIndex(env_, Path("other.qdb"))->Digest == lockedIndex->Digest);
  EXPECT_FALSE(qdb::ReadStoredIndex(env_, Path("longer.qdb"))->Digest == lockedIndex->Digest);
  // Bytes after the index section are not read.
  EXPECT_EQ(Read(locked + "tail")->Digest, lockedIndex->Digest);
  EXPECT_TRUE(WorkingFiles().empty());
}

TEST_F(StoredIndex, ADamagedOrShortFileGivesNothing) {
  for (const std::string& password : {std::string(), std::string("pw")}) {
    SCOPED_TRACE(password.empty() ? "unprotected" : "protected");
    const std::string file = MakeFile(password.empty() ? "plain.qdb" : "locked.qdb", password);
    const size_t lengthAt = password.empty() ? 4 : 28;
    const int32_t data = qdb::GetInt32(reinterpret_cast<const uint8_t*>(file.data()) +
                                       static_cast<std::ptrdiff_t>(lengthAt));
    const size_t markerAt = lengthAt + 4 + static_cast<size_t>(data);
    const auto with = [&file](size_t at, const std::string& bytes) {
      std::string changed = file;
      changed.replace(at, bytes.size(), bytes);
      return changed;
    };
    struct Case {
      const char* name;
      std::string bytes;
    };
    const Case cases[] = {
        {"another signature", with(0, "QDX")},
        {"negative data length", with(lengthAt, Int32(-1))},
        {"data length past the end", with(lengthAt, Int32(0x7FFFFFFF))},
        {"data length one short", with(lengthAt, Int32(data - 1))},
        {"data length one long", with(lengthAt, Int32(data + 1))},
        {"another index marker", with(markerAt, "QIY")},
        {"negative index length", with(markerAt + 4, Int32(-1))},
        {"index length past the end", with(markerAt + 4, Int32(0x7FFFFFFF))},
        {"index length one long",
         with(markerAt + 4, Int32(static_cast<int32_t>(file.size() - markerAt - 8 + 1)))},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_FALSE(Read(c.bytes).has_value());
    }
    // The index section ends the file: every shorter file lacks some of it.
    for (size_t size = 0; size < file.size(); ++size) {
      SCOPED_TRACE(size);
      EXPECT_FALSE(Read(file.substr(0, size)).has_value());
    }
  }
  EXPECT_FALSE(qdb::ReadStoredIndex(env_, Path("missing.qdb")).has_value());
  EXPECT_FALSE(qdb::ReadStoredIndex(env_, folder_).has_value());
  EXPECT_TRUE(WorkingFiles().empty());
}

}  // namespace
