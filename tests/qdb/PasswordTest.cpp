// Protected files: the stored digest, the scrambled segments, and the
// lifecycle of the held password.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "QDBTestSupport.h"
#include "qdb/Password.h"
#include "qdb/QDBErrors.h"
#include "qdb/SectionIO.h"
#include "qdb/blocks/Scrambler.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

// Builds protected files by hand and compares them byte for byte with what TQDB reads and writes.
// The password gives a key; the key scrambles the data and index sections, while only a digest
// made from the key is stored in the header. A section is scrambled in segments of 524288 bytes,
// each as a buffer of its own, so reader, writer and this helper must cut at the same places. The
// tests then follow the password itself: when it is asked for, when it is dropped, and from which
// write on a new one counts.
std::string Scrambled(std::string bytes, const qdb::TDigest& key, size_t segment = 524288) {
  for (size_t at = 0; at < bytes.size(); at += segment) {
    qdb::ScrambleBuffer(bytes.data() + at,
                        static_cast<std::ptrdiff_t>(std::min(segment, bytes.size() - at)), key);
  }
  return bytes;
}

// A protected file built by hand from its parts.
std::string ProtectedFile(const std::string& password, std::string_view data,
                          std::string_view index) {
  const qdb::TDigest key = qdb::PasswordKey(password);
  const qdb::TDigest stored = qdb::StoredDigest(key);
  // The header takes 8 bytes of markers, 20 of digest and 4 of data size, so the data starts at
  // byte 32. The markers are built with an explicit length because they contain zero bytes, at
  // which a plain literal would be cut off.
  return std::string("QDB\0QPW\0", 8) + std::string(stored.view()) +
         Int32(static_cast<int32_t>(data.size())) + Scrambled(std::string(data), key) +
         std::string("QIX\0", 4) + Int32(static_cast<int32_t>(index.size())) +
         Scrambled(std::string(index), key);
}

// Adds a helper that puts a hand-built protected file into the test folder, so opening is tested
// against bytes the component did not write itself.
class Password : public QDBTest {
 protected:
  std::string MakeProtected(std::string_view name, const std::string& password, std::string data,
                            std::string index) {
    const std::string path = Path(name);
    WriteFile(path, ProtectedFile(password, data, index));
    return path;
  }
};

TEST_F(Password, StoredDigestStopsAtTheFirstZeroByteOfTheKey) {
  // Search a password whose key has a zero byte, then check the rule on it.
  for (int i = 0; i < 5000; ++i) {
    const std::string password = "p" + std::to_string(i);
    const qdb::TDigest key = qdb::PasswordKey(password);
    const auto* zero = static_cast<const uint8_t*>(std::memchr(key.data(), 0, 20));
    if (zero == nullptr) continue;
    const size_t k = static_cast<size_t>(zero - key.data());
    // Only the k bytes before the zero enter the digest: with the first zero at index 3, bytes 0
    // to 2 count. A zero at index 0 would leave the digest of an empty text.
    EXPECT_EQ(qdb::StoredDigest(key), qdb::TextDigest(key.view().substr(0, k)));
    return;
  }
  FAIL() << "no key with a zero byte found";
}

TEST_F(Password, ProtectedFileOpensOnlyWithItsPasswordAndIsWrittenBackProtected) {
  const std::string data = "hello";
  const std::string index = IndexSection({Entry("k", 0, 5)});
  const std::string path = MakeProtected("p.qdb", "secret", data, index);
  const std::string original = ReadFile(path);

  TQDB db(env_);
  try {
    db.SetFileName(path);
    FAIL() << "opened without a password handler";
  } catch (const qdb::EQDBInvalidPW& e) {
    EXPECT_STREQ(e.what(), "The password you have provided is invalid");
  }
  EXPECT_TRUE(WorkingFiles().empty());

  int asked = 0;
  std::string answer = "wrong";
  db.OnDemandPassword = [&](TQDB&, qdb::TPassword& password) {
    ++asked;
    EXPECT_TRUE(password.empty());
    password = answer;
  };
  EXPECT_THROW(db.SetFileName(path), qdb::EQDBInvalidPW);
  answer = "secret";
  db.SetFileName(path);
  EXPECT_EQ(asked, 2) << "after a wrong password the next opening asks again";
  EXPECT_TRUE(db.IsProtected());
  EXPECT_EQ(ItemAt(db, 0), "hello");
  platform::MemoryStream s;
  SetText(s, "more");
  db.AddItem(s, "m");
  db.SetFileName("");
  EXPECT_FALSE(db.IsProtected());

  const std::string written = ReadFile(path);
  EXPECT_EQ(written.substr(0, 28), original.substr(0, 28)) << "same marker and stored digest";
  EXPECT_EQ(written, ProtectedFile("secret", "hellomore",
                                   IndexSection({Entry("m", 5, 4), Entry("k", 0, 5)})));

  // An unprotected file opened next by the same component stays unprotected.
  const std::string plain = MakeDatabase("plain.qdb", {{"a", "1"}});
  const std::string before = ReadFile(plain);
  db.SetFileName(plain);
  EXPECT_EQ(asked, 2);
  db.SetFileName("");
  EXPECT_EQ(ReadFile(plain), before);
}

TEST_F(Password, ReadOnlyProtectedFileStaysByteIdentical) {
  const std::string path = MakeProtected("ro.qdb", "pw", "abc", IndexSection({Entry("x", 0, 3)}));
  const std::string before = ReadFile(path);
  TQDB db(env_);
  db.SetReadOnly(true);
  db.OnDemandPassword = [](TQDB&, qdb::TPassword& p) { p = "pw"; };
  db.SetFileName(path);
  EXPECT_FALSE(db.ReadsDataInPlace()) << "a scrambled section is read from its unscrambled copy";
  EXPECT_EQ(ItemAt(db, 0), "abc");
  db.SetFileName("");
  EXPECT_EQ(ReadFile(path), before);
}

TEST_F(Password, SectionOfOneByteMoreThanASegmentIsScrambledAsTwoSegments) {
  std::string data(524289, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 + 7);
  const std::string index = IndexSection({Entry("big", 0, 524289)});
  const std::string path = MakeProtected("big.qdb", "pw", data, index);
  const std::string file = ReadFile(path);
  const qdb::TDigest key = qdb::PasswordKey("pw");
  // The last byte is scrambled as a buffer of length 1 on its own.
  std::string last = data.substr(524288);
  qdb::ScrambleBuffer(last.data(), 1, key);
  EXPECT_EQ(file[32 + 524288], last[0]);

  TQDB db(env_);
  db.OnDemandPassword = [](TQDB&, qdb::TPassword& p) { p = "pw"; };
  db.SetFileName(path);
  db.SetCacheSize(0);
  EXPECT_EQ(ItemAt(db, 0), data);
  db.SetFileName("");
  EXPECT_EQ(ReadFile(path), file) << "written back in the same two segments";
}

TEST_F(Password, SegmentsReadInSmallPiecesScrambleAsWholeSegments) {
  std::string data(600000, 'x');
  const std::string source = Path("plain.bin");
  const std::string target = Path("scrambled.bin");
  WriteFile(source, data);
  platform::OsFile in, out;
  ASSERT_EQ(in.Open(source, platform::OpenMode::ReadOnly), 0);
  ASSERT_EQ(out.Open(target, platform::OpenMode::CreateNew), 0);
  const qdb::TDigest key = qdb::PasswordKey("k");
  // Pieces of 1000 bytes don't divide a segment evenly: 524 of them leave 288 bytes. The transfer
  // must gather whole segments, here 524288 and 75712 bytes, before scrambling; working piece by
  // piece would give other bytes.
  qdb::TransferSection(in, out, static_cast<int64_t>(data.size()), &key, "f", 1000);
  // Closed before the comparison, which opens the file by its name.
  out.Close();
  EXPECT_EQ(ReadFile(target), Scrambled(data, key));
}

TEST_F(Password, SetPasswordProtectsOrUnprotectsFromTheNextWriteBack) {
  // A new file, one created at write-back, and an existing unprotected one.
  const std::string existing = MakeDatabase("old.qdb", {{"a", "old"}});
  for (const std::string& name : {Path("new.qdb"), Path("later.qdb"), existing}) {
    SCOPED_TRACE(name);
    {
      TQDB db(env_);
      db.SetCreateOnWriteBack(name == Path("later.qdb"));
      db.SetFileName(name);
      db.SetPassword("pw");
      EXPECT_TRUE(db.IsProtected());
      platform::MemoryStream item;
      SetText(item, std::string(1000, 'x'));
      db.AddItem(item, "b");
      db.SetFileName("");
    }
    const std::string bytes = ReadFile(name);
    EXPECT_EQ(bytes.substr(0, 8), std::string("QDB\0QPW\0", 8));
    EXPECT_EQ(bytes.find(std::string(100, 'x')), std::string::npos) << "the data is scrambled";
    {
      TQDB db(env_);
      db.OnDemandPassword = [](TQDB&, qdb::TPassword& p) { p = "pw"; };
      db.SetFileName(name);
      EXPECT_EQ(ItemAt(db, db.IndexOfKey("b")), std::string(1000, 'x'));
      db.SetPassword("");
      db.SetFileName("");
    }
    EXPECT_EQ(ReadFile(name).substr(0, 8).find("QPW"), std::string::npos);
    EXPECT_NE(ReadFile(name).find(std::string(1000, 'x')), std::string::npos);
  }
  EXPECT_TRUE(WorkingFiles().empty());

  // Data already written in place beside a new file cannot be protected any more.
  TQDB db(env_);
  db.SetFileName(Path("inplace.qdb"));
  platform::MemoryStream item;
  SetText(item, "plain");
  db.AddItem(item, "k");
  EXPECT_THROW(db.SetPassword("pw"), qdb::EQDBFileError);
  EXPECT_FALSE(db.IsProtected());
  db.SetFileName("");
  EXPECT_EQ(ReadFile(Path("inplace.qdb")).substr(0, 4), std::string("QDB\0", 4));
}

TEST_F(Password, WipingClearsTheCharacters) {
  qdb::TPassword password = "a long password beyond any small-string buffer";
  // Pointer and size are taken first because wiping empties the string. The text is long so that
  // it lies in allocated storage, and the last check relies on WipePassword keeping that storage.
  const char* bytes = password.data();
  const size_t size = password.size();
  qdb::WipePassword(password);
  EXPECT_TRUE(password.empty());
  EXPECT_EQ(std::string(bytes, size), std::string(size, '\0'));
}

}  // namespace
}  // namespace qdbtest
