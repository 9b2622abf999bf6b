// qdbtool dump, load, check and compact as a user runs them: a dump loads
// back into the same items, internal items and flags; a malformed dump is
// refused with the line at fault and writes nothing; check names every bad
// item; compact drops unreferenced bytes and keeps all the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "QdbToolFixture.h"
#include "platform/MemoryStream.h"
#include "qdb/Packing.h"
#include "qdb/Password.h"
#include "qdb/QDB.h"
#include "qdb/Unpacking.h"
#include "qdb/WorkingFiles.h"
#include "support/TempFolder.h"

namespace {

// An item as it is stored: key, flags and bytes (internal ones with the internal bit).
using StoredItem = std::tuple<std::string, int32_t, std::string>;

struct FileItems {
  std::vector<StoredItem> items;
  std::vector<StoredItem> internals;
  bool operator==(const FileItems&) const = default;
};

class QdbToolData : public QdbTool {
 protected:
  // Everything `file` holds, read through the database itself.
  static FileItems ReadAll(const std::string& file, const std::string& password = "") {
    qdb::TQDB db;
    db.SetReadOnly(true);
    db.OnDemandPassword = [password](qdb::TQDB&, qdb::TPassword& given) { given = password; };
    db.SetFileName(file);
    FileItems all;
    platform::MemoryStream bytes;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      bytes.Clear();
      db.GetItem(bytes);
      all.items.emplace_back(db.KeyAt(i), db.EntryAt(i).Flags,
                             std::string(reinterpret_cast<const char*>(bytes.Data()),
                                         static_cast<size_t>(bytes.Size())));
    }
    for (int32_t i = 0; i < db.InternalCount(); ++i) {
      std::string value;
      db.ReadInternalItem(db.InternalKeyAt(i), value);
      all.internals.emplace_back(db.InternalKeyAt(i), db.InternalEntryAt(i).Flags, value);
    }
    db.SetFileName("");
    return all;
  }

  // Makes `file` from `items` (the compressed bit compresses) and internal items.
  static void Make(const std::string& file, const std::vector<StoredItem>& items,
                   const std::vector<StoredItem>& internals = {}) {
    qdb::TQDB db;
    db.SetFileName(file);
    for (const auto& [key, flags, value] : internals) {
      db.WriteInternalItem(key, value);
      db.SetInternalItemFlags(key, flags);
    }
    for (const auto& [key, flags, value] : items) {
      platform::MemoryStream stream;
      stream.WriteBuffer(value.data(), static_cast<int64_t>(value.size()));
      db.SetCompression((flags & qdb::TIndex::kCompressed) != 0);
      db.AddItem(stream, key);
      db.SetItemFlags(db.ItemIndex(), flags);
    }
    db.SetFileName("");
  }

  static std::string AllBytes() {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    return all;
  }
};

TEST_F(QdbToolData, DumpThenLoadGivesTheSameItemsInternalItemsAndFlags) {
  const std::string text = "line one \r\nline \"two\" \\ end \n\n  \t";
  const std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::vector<StoredItem> items;
    std::vector<StoredItem> internals;
  };
  const Case cases[] = {
      {"empty file", {}, {}},
      {"binary and text",
       {{"all bytes", 0, AllBytes()}, {"text", 0, text}, {"long", 0, longLine + " "}},
       {}},
      {"compressed and empty",
       {{"c", 2, text + longLine + AllBytes()}, {"empty", 0, ""}, {"empty compressed", 2, ""}},
       {}},
      {"keys beyond ASCII",
       {{"Entw\xc3\xbcrfe", 0, "utf-8"},
        {"Entw\xfc"
         "rfe",
         0, "latin-1"},
        {"quote\"key ", 0, ""}},
       {}},
      {"flags carried",
       {{"marked", 0x100, "m"}, {"marked compressed", 0x7ffffff2, "mc"}},
       {{"Counter", 0x1, std::string("\0\0\1\0", 4)}, {"Odd", 0x1 | 0x40, "odd"}}},
      {"case-sensitive keys",
       {{"a", 0, "lower"}, {"A", 0, "upper"}},
       {{"QDBCaseSensitive", 1, "\x01"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = Path("source.qdb");
    const std::string copy = Path("copy.qdb");
    Make(source, c.items, c.internals);
    const FileItems original = ReadAll(source);
    ASSERT_EQ(original.items.size(), c.items.size());
    const auto dump = Run({"dump", source});
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    for (const char ch : dump.out) {
      ASSERT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << "the dump is printable ASCII";
    }
    const auto load = Run({"load", copy}, dump.out);
    ASSERT_EQ(load.exitStatus, 0) << load.err;
    EXPECT_EQ(load.out, "Loaded " + std::to_string(c.items.size()) + " items and " +
                            std::to_string(c.internals.size()) + " internal items into " + copy +
                            "\n");
    EXPECT_TRUE(ReadAll(copy) == original);
    EXPECT_EQ(Run({"dump", copy}).out, dump.out);
    platform::DeleteFile(source);
    platform::DeleteFile(copy);
  }
}

TEST_F(QdbToolData, TheDumpIsTheDocumentedText) {
  Make(db_, {{"k", 2, "hi \\\n"}, {"b\xe4r", 0, std::string("\0 ", 2)}}, {{"Note", 1, "\""}});
  EXPECT_EQ(Run({"dump", db_}).out,
            "qdbtool dump 1\n"
            "internal 0x00000001 1 \"Note\"\n"
            "|\"\n"
            "item 0x00000000 2 \"b\\xe4r\"\n"
            "|\\x00\\x20\n"
            "item 0x00000002 5 \"k\"\n"
            "|hi \\\\\\n\n"
            "end 2 1\n");
}

TEST_F(QdbToolData, LoadRefusesAMalformedDumpAndWritesNothing) {
  const std::string head = "qdbtool dump 1\n";
  struct Case {
    std::string dump;
    std::string err;
  };
  const Case cases[] = {
      {"", "The dump is empty"},
      {"QDB\0\0\0",
       "Line 1 of the dump: not a dump of qdbtool (the first line must be "
       "\"qdbtool dump 1\")"},
      {head + "item 0x0 3 \"k\"\n|ab\nend 1 0\n",
       "Line 4 of the dump: 2 bytes follow the record on line 2, which says 3"},
      {head + "item 0x0 1 \"k\"\n|ab\nend 1 0\n",
       "Line 3 of the dump: more bytes than the 1 of the record on line 2"},
      {head + "item 0x0 2 \"k\"\n|ab\n", "The dump ends without its end line: it was cut short"},
      {head + "item 0x0 2 \"k\"\n|a", "The dump ends without its end line: it was cut short"},
      {head + "item 0x0 2 \"k\"\n|ab\nend 2 0\n",
       "Line 4 of the dump: the end line counts 2 items and 0 internal items, the dump holds 1 "
       "and 0"},
      {head + "end 0 0\nitem 0x0 0 \"k\"\n", "Line 3 of the dump: text after the end line"},
      {head + "item 0x1 0 \"k\"\nend 1 0\n",
       "Line 2 of the dump: an ordinary item must not have flag bit 0x1"},
      {head + "internal 0x0 0 \"k\"\nend 0 1\n",
       "Line 2 of the dump: an internal item needs flag bit 0x1"},
      {head + "item 0x123456789 0 \"k\"\nend 1 0\n",
       "Line 2 of the dump: the flags must be 0x and up to 8 hex digits"},
      {head + "item 0x0 2147483648 \"k\"\nend 1 0\n",
       "Line 2 of the dump: the size must be a number of bytes up to 2147483647"},
      {head + "item 0x0 -1 \"k\"\nend 1 0\n",
       "Line 2 of the dump: the size must be a number of bytes up to 2147483647"},
      {head + "item 0x0 0 k\nend 1 0\n", "Line 2 of the dump: the key must follow in quotes"},
      {head + "item 0x0 0 \"k\nend 1 0\n",
       "Line 2 of the dump: the key must end the line, in quotes"},
      {head + "item 0x0 0 \"k\" x\nend 1 0\n",
       "Line 2 of the dump: the key must end the line, in quotes"},
      {head + "item 0x0 0 \"k\\x00\"\nend 1 0\n",
       "Line 2 of the dump: a key must not hold a zero byte"},
      {head + "item 0x0 0 \"" + std::string(256, 'k') + "\"\nend 1 0\n",
       "Line 2 of the dump: a key may hold at most 255 bytes"},
      {head + "item 0x0 1 \"k\"\n|\\q\nend 1 0\n",
       "Line 3 of the dump: the data holds the unknown escape '\\q'"},
      {head + "item 0x0 1 \"k\"\n|\\x4\nend 1 0\n",
       "Line 3 of the dump: the data holds '\\x' without two hex digits"},
      {head + "item 0x0 1 \"k\"\n|\\\nend 1 0\n",
       "Line 3 of the dump: the data holds a '\\' at the end of the line"},
      {head + "item 0x0 1 \"k\"\n|\t\nend 1 0\n",
       "Line 3 of the dump: the data holds a byte that must be written as an escape"},
      {head + "item 0x0 1 \"k\"\n|\xff\nend 1 0\n",
       "Line 3 of the dump: the data holds a byte that must be written as an escape"},
      {head + "item 0x0 0 \"k\"\n\nend 1 0\n",
       "Line 3 of the dump: expected a record line (item, internal or end)"},
      {head + "item 0x0 0 \"k\"\nitem 0x0 0 \"K\"\nend 2 0\n",
       "Line 3 of the dump: Duplicate keys are not allowed (key 'K')"},
      {head + "internal 0x1 0 \"n\"\ninternal 0x1 0 \"N\"\nend 0 2\n",
       "Line 3 of the dump: a second internal item 'N'"},
      {head + "|" + std::string(70000, 'x') + "\n",
       "Line 2 of the dump: a line longer than 64 KiB"},
      // Items already stored when the fault comes: still no file.
      {head + "item 0x0 2 \"a\"\n|ab\nitem 0x2 3 \"b\"\n|abc\nitem 0x0 1 \"c\"\n|\\q\nend 3 0\n",
       "Line 7 of the dump: the data holds the unknown escape '\\q'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump.substr(0, 80));
    const auto load = Run({"load", db_}, c.dump);
    EXPECT_EQ(load.exitStatus, 1);
    EXPECT_EQ(load.err, c.err + "\n");
    EXPECT_TRUE(platform::ListFolder(folder_).empty()) << "a refused dump leaves no file";
  }
  // A good dump with CR LF line ends still loads.
  EXPECT_EQ(
      Run({"load", db_}, "qdbtool dump 1\r\nitem 0x0 2 \"k\"\r\n|ab\r\nend 1 0\r\n").exitStatus, 0);
  EXPECT_EQ(Run({"get", db_, "k"}).out, "ab");
  // An existing file is never replaced.
  const std::string before = testing_support::ReadFile(db_);
  const auto again = Run({"load", db_}, "qdbtool dump 1\nend 0 0\n");
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_EQ(again.err, "The file " + db_ + " exists: load makes a new file only\n");
  EXPECT_EQ(testing_support::ReadFile(db_), before);
}

TEST_F(QdbToolData, LoadProtectsTheNewFileWithThePasswordFile) {
  Make(db_, {{"k", 2, "secret"}}, {{"Note", 1, "n"}});
  const auto dump = Run({"dump", db_});
  ASSERT_EQ(platform::WriteFileAtomically(Path("pw.txt"), "hunter2\n"), 0);
  const std::string copy = Path("copy.qdb");
  ASSERT_EQ(Run({"load", copy, "--password-file", Path("pw.txt")}, dump.out).exitStatus, 0);
  EXPECT_EQ(Run({"get", copy, "k"}).err,
            "The file " + copy + " is protected: give --password-file\n");
  EXPECT_TRUE(ReadAll(copy, "hunter2") == ReadAll(db_));
  EXPECT_EQ(testing_support::ReadFile(copy).find("secret"), std::string::npos);
}

TEST_F(QdbToolData, ADumpCutShortOrGarbledNeverLoadsInPart) {
  Make(db_, {{"a", 2, std::string(3000, 'a') + AllBytes()}, {"b", 0, "b\nb\n"}},
       {{"Note", 1, "n"}});
  const std::string dump = Run({"dump", db_}).out;
  const std::string copy = Path("copy.qdb");
  std::mt19937 random(29);
  for (int round = 0; round < 60; ++round) {
    std::string damaged = dump;
    bool mustFail = true;
    if (round % 2 == 0) {
      // Cut anywhere before the last line end: never a whole dump.
      damaged.resize(random() % (dump.size() - 1));
    } else {
      damaged[random() % damaged.size()] = static_cast<char>(random());
      mustFail = false;  // a changed byte may still spell a sound dump
    }
    SCOPED_TRACE(round);
    const auto load = Run({"load", copy}, damaged);
    ASSERT_TRUE(load.exitStatus == 0 || load.exitStatus == 1) << load.exitStatus;
    if (load.exitStatus == 1) {
      EXPECT_FALSE(platform::FileExists(copy));
      EXPECT_EQ(std::count(load.err.begin(), load.err.end(), '\n'), 1) << load.err;
    } else {
      EXPECT_FALSE(mustFail) << "a cut dump loaded";
      EXPECT_EQ(Run({"check", copy}).exitStatus, 0);
      platform::DeleteFile(copy);
    }
  }
}

// A file of three items: "good", "outside" (past the data section's end)
// and "garbled" (compressed, with bytes that do not expand).
std::string DamagedFile() {
  auto int32 = [](int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
  };
  auto entry = [&](std::string_view key, int32_t offset, int32_t size, int32_t flags) {
    return std::string(key) + '\0' + int32(offset) + int32(size) + int32(flags);
  };
  const std::string data = "goodzzzz";
  // Stored in the order the database writes: descending.
  const std::string index =
      int32(3) + entry("outside", 6, 10, 0) + entry("good", 0, 4, 0) + entry("garbled", 4, 4, 2);
  return std::string("QDB\0", 4) + int32(static_cast<int32_t>(data.size())) + data +
         std::string("QIX\0", 4) + int32(static_cast<int32_t>(index.size())) + index;
}

TEST_F(QdbToolData, CheckNamesEveryBadItemAndVerifyTheFirst) {
  const std::string bad = Path("bad.qdb");
  ASSERT_EQ(platform::WriteFileAtomically(bad, DamagedFile()), 0);
  const auto check = Run({"check", bad});
  EXPECT_EQ(check.exitStatus, 1);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err,
            "The item 'garbled' cannot be read: The compressed data of an item is damaged\n"
            "The item 'outside' lies outside the data section\n" +
                bad + ": 2 faults in 3 items, 0 internal items\n");
  const auto verify = Run({"verify", bad});
  EXPECT_EQ(verify.exitStatus, 1);
  EXPECT_EQ(verify.err,
            "The item 'garbled' cannot be read: The compressed data of an item is damaged\n");

  Make(db_, {{"a", 2, std::string(100000, 'a')}, {"b", 0, "b"}}, {{"Note", 1, "n"}});
  const auto sound = Run({"check", db_});
  EXPECT_EQ(sound.exitStatus, 0);
  EXPECT_EQ(sound.out, db_ + ": sound, 2 items, 1 internal items\n");
  EXPECT_EQ(sound.err, "");
  const auto verified = Run({"verify", db_});
  EXPECT_EQ(verified.exitStatus, 0);
  EXPECT_EQ(verified.out, db_ + ": sound\n");
}

TEST_F(QdbToolData, CompactKeepsEverythingButTheUnreferencedBytes) {
  ASSERT_EQ(platform::WriteFileAtomically(Path("pw.txt"), "hunter2\n"), 0);
  for (const bool protect : {false, true}) {
    SCOPED_TRACE(protect ? "protected" : "unprotected");
    Make(db_,
         {{"keep", 2, std::string(5000, 'k')},
          {"drop", 0, std::string(20000, 'd')},
          {"also", 0, "a"},
          {"gone", 2, AllBytes() + AllBytes()}},
         {{"Note", 1, "n"}});
    for (const std::string key : {"drop", "gone"})
      ASSERT_EQ(Run({"delete", db_, key}).exitStatus, 0);
    if (protect) {
      qdb::TWorkingFiles files;
      {
        platform::OsFile database;
        ASSERT_EQ(database.Open(db_, platform::OpenMode::ReadOnly), 0);
        qdb::UnpackFile(database, db_, nullptr, files);
      }
      const qdb::TDigest key = qdb::PasswordKey("hunter2");
      qdb::PackFile(db_, files, &key);
      qdb::DeleteWorkingFiles(files);
    }
    std::vector<std::string> password;
    if (protect) password = {"--password-file", Path("pw.txt")};
    const auto with = [&](std::vector<std::string> args) {
      args.insert(args.end(), password.begin(), password.end());
      return Run(args);
    };
    const FileItems before = ReadAll(db_, "hunter2");
    const auto dumpBefore = with({"dump", db_});
    const auto infoBefore = with({"info", db_}).out;
    EXPECT_EQ(before.items.size(), 2u);
    const size_t sizeBefore = testing_support::ReadFile(db_).size();
    EXPECT_NE(infoBefore.find("unreferenced bytes\t"), std::string::npos) << infoBefore;
    EXPECT_EQ(infoBefore.find("unreferenced bytes\t0\n"), std::string::npos) << infoBefore;

    const auto compact = with({"compact", db_});
    ASSERT_EQ(compact.exitStatus, 0) << compact.err;
    EXPECT_EQ(compact.out.rfind("Compacted " + db_ + ": data section ", 0), 0u) << compact.out;
    const size_t sizeAfter = testing_support::ReadFile(db_).size();
    EXPECT_LT(sizeAfter + 20000, sizeBefore);
    EXPECT_TRUE(ReadAll(db_, "hunter2") == before);
    EXPECT_EQ(with({"dump", db_}).out, dumpBefore.out);
    const auto infoAfter = with({"info", db_}).out;
    EXPECT_NE(infoAfter.find("unreferenced bytes\t0\n"), std::string::npos) << infoAfter;
    EXPECT_NE(infoAfter.find(protect ? "protected\tyes" : "protected\tno"), std::string::npos);
    EXPECT_EQ(Run({"check", db_}).exitStatus, protect ? 1 : 0);
    platform::DeleteFile(db_);
  }
}

TEST_F(QdbToolData, AFileWithoutExtensionIsOpenedAsItIs) {
  const std::string inbox = Path("Inbox");
  Make(Path("Inbox.QDB"), {{"k", 0, "qdb"}});
  platform::RenameFile(Path("Inbox.QDB"), inbox);
  EXPECT_EQ(Run({"get", inbox, "k"}).out, "qdb");
  const auto put = Run({"put", inbox, "k2"}, "v");
  EXPECT_EQ(put.exitStatus, 0);
  EXPECT_EQ(put.out, "");
  EXPECT_EQ(Run({"list", inbox}).out, "0\tk\t3\n1\tk2\t1\n");
  EXPECT_FALSE(platform::FileExists(Path("Inbox.QDB")));
}

}  // namespace
