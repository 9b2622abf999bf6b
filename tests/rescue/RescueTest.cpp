// The rescue of damaged mailbox files: each damage is done to a generated
// mailbox whose items a sound read gives, and what the rescue gives back is
// compared with those items.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "MessageText.h"
#include "SampleWriter.h"
#include "mail/TR3StoredForm.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBFormat.h"
#include "qdb/QDBRescue.h"
#include "qdb/blocks/Compression.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

struct StoredItem {
  std::string Key;
  std::string Bytes;
  int64_t Begin = 0;  // in the file
  int64_t End = 0;
};

struct Rescued {
  std::string Key;
  bool FromIndex = false;
  std::string Bytes;
};

mail::cTR3Message MakeMessage(sample::MessageText& text, int number, size_t bodyBytes) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text1 = text.Address();
  message.Text2 = text.Address();
  message.Text4 = text.Subject();
  message.Date = 43466.0 + number * 0.17;
  message.Flag2 = number % 3 != 0;
  message.LeadingLines.Append("X-Mailer: Torvane 3.5");
  for (auto& line : text.Body(bodyBytes)) message.TrailingLines.Append(line);
  return message;
}

class RescueTest : public ::testing::Test {
 protected:
  // A mailbox of `count` messages; every seventh has a body of several
  // compression blocks.
  std::string Mailbox(int count, bool compress, const std::string& password = "") {
    // The rescue of the last one lets go of its file first: Windows keeps an
    // open file from being replaced.
    rescue_.reset();
    const std::string path = temp_ / "In.trm";
    sample::MessageText text(7);
    sample::WriteMailbox(
        path, count, [&](int i) { return MakeMessage(text, i, i % 7 == 3 ? 70000 : 300 + 40 * i); },
        compress, password);
    dataOffset_ = password.empty() ? 8 : 32;
    return path;
  }

  // The items as a sound read gives them, in key order.
  std::vector<StoredItem> SoundItems(const std::string& path, const std::string& password = "") {
    qdb::TQDB db;
    db.SetReadOnly(true);
    db.OnDemandPassword = [password](qdb::TQDB&, qdb::TPassword& p) { p = password; };
    db.SetFileName(path);
    std::vector<StoredItem> items;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      platform::MemoryStream stream;
      db.GetItem(stream);
      const qdb::TIndex entry = db.EntryAt(i);
      items.push_back({db.KeyAt(i), std::string(stream.View()), dataOffset_ + entry.Offset,
                       dataOffset_ + entry.Offset + entry.StoredSize});
    }
    db.SetFileName("");
    return items;
  }

  // Writes a damaged copy over the mailbox, once the last rescue has let go
  // of it (Windows keeps an open file from being replaced).
  void Rewrite(const std::string& path, const std::string& bytes) {
    rescue_.reset();
    WriteFile(path, bytes);
  }

  std::vector<Rescued> Rescue(const std::string& path, qdb::TRescue*& keep,
                              const std::string& password = "") {
    qdb::TRescueOptions options;
    options.Form = &form_;
    if (!password.empty()) options.Password = password;
    rescue_ = std::make_unique<qdb::TRescue>(path, options);
    keep = rescue_.get();
    std::vector<Rescued> rescued;
    for (const auto& item : rescue_->Items()) {
      platform::MemoryStream stream;
      rescue_->ReadItem(item, stream);
      rescued.push_back({item.Key, item.FromIndex, std::string(stream.View())});
    }
    return rescued;
  }
  std::vector<Rescued> Rescue(const std::string& path) {
    qdb::TRescue* ignored = nullptr;
    return Rescue(path, ignored);
  }

  // No rescued item that a sound read does not give, none twice, and the
  // scanned ones in the order they are stored.
  static void ExpectNoneInvented(const std::vector<Rescued>& rescued,
                                 const std::vector<StoredItem>& sound) {
    std::vector<int64_t> positions;
    std::vector<std::string> seen;
    for (const auto& r : rescued) {
      const auto found = std::find_if(sound.begin(), sound.end(),
                                      [&](const StoredItem& s) { return s.Bytes == r.Bytes; });
      ASSERT_NE(found, sound.end()) << "invented item " << r.Key;
      if (r.FromIndex) {
        EXPECT_EQ(r.Key, found->Key);
      }
      EXPECT_EQ(std::count(seen.begin(), seen.end(), found->Key), 0) << found->Key;
      seen.push_back(found->Key);
      if (!r.FromIndex) positions.push_back(found->Begin);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  }

  static void ExpectAll(const std::vector<Rescued>& rescued, const std::vector<StoredItem>& sound) {
    ASSERT_EQ(rescued.size(), sound.size());
    for (size_t i = 0; i < sound.size(); ++i) {
      EXPECT_EQ(rescued[i].Key, sound[i].Key);
      EXPECT_TRUE(rescued[i].Bytes == sound[i].Bytes) << sound[i].Key;
    }
  }

  TempFolder temp_;
  mail::TR3StoredForm form_;
  int64_t dataOffset_ = 8;
  std::unique_ptr<qdb::TRescue> rescue_;
};

TEST_F(RescueTest, ASoundFileGivesItsItemsInKeyOrderAndNoDeletedOne) {
  for (const bool compress : {false, true}) {
    const std::string path = Mailbox(12, compress);
    {
      qdb::TQDB db;  // the bytes of a deleted item stay in the data section
      db.SetFileName(path);
      db.SetItemIndex(db.IndexOfKey("4"));
      db.Delete();
      db.SetFileName("");
    }
    const auto sound = SoundItems(path);
    qdb::TRescue* rescue = nullptr;
    const auto rescued = Rescue(path, rescue);
    ExpectAll(rescued, sound);
    EXPECT_TRUE(rescue->IndexSound());
    EXPECT_FALSE(rescue->Damaged());
    EXPECT_FALSE(rescue->Scanned());
    EXPECT_EQ(rescue->LostItems(), 0);
    EXPECT_EQ(rescue->IndexedItems(), 11);
  }
}

// Damage to the index alone loses nothing: the entries are read past a
// damaged marker, length or count, and the index is found past a damaged
// data length.
TEST_F(RescueTest, ADamagedIndexMarkerLengthOrCountLosesNoItem) {
  struct Case {
    const char* name;
    int64_t (*at)(int64_t indexMarker, int64_t fileSize);
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"index marker", [](int64_t m, int64_t) { return m; }, "QIY"},
      {"index length", [](int64_t m, int64_t) { return m + 4; },
       std::string("\x7f\x7f\x7f\x00", 4)},
      {"negative index length", [](int64_t m, int64_t) { return m + 4; }, "\xff\xff\xff\xff"},
      {"entry count", [](int64_t m, int64_t) { return m + 8; }, std::string("\x00\x00\x7f\x00", 4)},
      {"data length", [](int64_t, int64_t) { return int64_t{4}; }, "\xff\xff\xff\x0f"},
      {"data length and marker", [](int64_t, int64_t) { return int64_t{4}; }, "\x01\x00\x00\x00"},
  };
  for (const bool compress : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (compress ? " compressed" : ""));
      const std::string path = Mailbox(20, compress);
      const auto sound = SoundItems(path);
      std::string file = ReadFile(path);
      const int64_t marker = static_cast<int64_t>(file.rfind(std::string("QIX\0", 4)));
      file.replace(static_cast<size_t>(c.at(marker, static_cast<int64_t>(file.size()))),
                   c.bytes.size(), c.bytes);
      Rewrite(path, file);
      qdb::TRescue* rescue = nullptr;
      const auto rescued = Rescue(path, rescue);
      ExpectAll(rescued, sound);
      EXPECT_TRUE(rescue->Damaged());
      EXPECT_EQ(rescue->LostItems(), 0);
    }
  }
}

// Cut anywhere, the items wholly before the cut come back, but for the last
// uncompressed one, whose end nothing shows.
TEST_F(RescueTest, AFileCutShortGivesTheItemsWhoseBytesAreWhole) {
  for (const bool compress : {false, true}) {
    const std::string path = Mailbox(30, compress);
    const auto sound = SoundItems(path);
    const std::string file = ReadFile(path);
    std::vector<int64_t> cuts;
    for (int64_t cut = 3; cut < static_cast<int64_t>(file.size()); cut += 4999) cuts.push_back(cut);
    for (const auto& item : sound) {
      cuts.push_back(item.End);  // just after an item, and just before the next
      cuts.push_back(item.End + 1);
      cuts.push_back(item.Begin + 20);
    }
    int64_t whole = 0;
    int64_t found = 0;
    for (const int64_t cut : cuts) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + (compress ? " compressed" : ""));
      Rewrite(path, file.substr(0, static_cast<size_t>(cut)));
      qdb::TRescue* rescue = nullptr;
      std::vector<Rescued> rescued;
      try {
        rescued = Rescue(path, rescue);
      } catch (const qdb::EQDBFileError&) {
        EXPECT_LT(cut, 4) << "only a file without its signature is refused";
        continue;
      }
      ExpectNoneInvented(rescued, sound);
      const auto before = std::count_if(sound.begin(), sound.end(),
                                        [&](const StoredItem& s) { return s.End <= cut; });
      EXPECT_GE(static_cast<int64_t>(rescued.size()), before - (compress ? 0 : 1));
      EXPECT_TRUE(rescue->Scanned());
      whole += before;
      found += static_cast<int64_t>(rescued.size());
    }
    EXPECT_GE(found * 100, whole * 95);
  }
}

// An entry damaged to point elsewhere loses only its key: the scan finds its
// item where it is stored. Entries pointing outside the data are left out.
TEST_F(RescueTest, AnEntryPointingOutsideTheDataLeavesItsItemToTheScan) {
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    const std::string path = Mailbox(10, compress);
    const auto sound = SoundItems(path);
    std::string file = ReadFile(path);
    // The stored index runs from the last key to the first: "9" … "0". Entry
    // "5" gets an offset far outside, entry "2" a size reaching outside.
    const size_t five = file.rfind(std::string("5\0", 2));
    file.replace(five + 2, 4, std::string("\x00\x00\x00\x70", 4));
    const size_t two = file.rfind(std::string("2\0", 2));
    file.replace(two + 6, 4, std::string("\x00\x00\x10\x00", 4));
    Rewrite(path, file);
    qdb::TRescue* rescue = nullptr;
    const auto rescued = Rescue(path, rescue);
    ExpectNoneInvented(rescued, sound);
    ASSERT_EQ(rescued.size(), sound.size());
    // The sound entries first, by key, then the two the scan found, as stored.
    EXPECT_EQ(rescued[7].Key, "9");
    EXPECT_FALSE(rescued[8].FromIndex);
    EXPECT_EQ(rescued[8].Bytes, sound[2].Bytes);
    EXPECT_EQ(rescued[9].Bytes, sound[5].Bytes);
    EXPECT_EQ(rescue->LostItems(), 0);
  }
}

// Garbage over part of the data, the index intact: the items it touches are
// lost and counted, every other item comes back as it was.
TEST_F(RescueTest, GarbageOverTheDataLosesOnlyTheItemsItTouches) {
  std::mt19937 random(5);
  for (const bool compress : {false, true}) {
    for (int round = 0; round < 6; ++round) {
      const std::string path = Mailbox(40, compress);
      const auto sound = SoundItems(path);
      std::string file = ReadFile(path);
      const auto dataEnd = static_cast<int64_t>(file.rfind(std::string("QIX\0", 4)));
      const int64_t length = round % 2 == 0 ? 4096 : 300;
      const int64_t at =
          8 + static_cast<int64_t>(random() % static_cast<uint32_t>(dataEnd - 8 - length));
      for (int64_t i = at; i < at + length; ++i)
        file[static_cast<size_t>(i)] = static_cast<char>(random());
      Rewrite(path, file);
      SCOPED_TRACE("garbage at " + std::to_string(at) + (compress ? " compressed" : ""));
      qdb::TRescue* rescue = nullptr;
      const auto rescued = Rescue(path, rescue);
      ExpectNoneInvented(rescued, sound);
      const auto untouched = std::count_if(sound.begin(), sound.end(), [&](const StoredItem& s) {
        return s.End <= at || s.Begin >= at + length;
      });
      EXPECT_EQ(static_cast<int64_t>(rescued.size()), untouched);
      EXPECT_EQ(rescue->LostItems(), 40 - untouched);
      EXPECT_FALSE(rescue->Scanned()) << "with the index whole, deleted items stay deleted";
    }
  }
}

TEST_F(RescueTest, AProtectedFileCutShortIsRescuedWithItsPasswordOnly) {
  for (const bool compress : {false, true}) {
    const std::string path = Mailbox(25, compress, "secret");
    const auto sound = SoundItems(path, "secret");
    const std::string file = ReadFile(path);
    const int64_t cut = sound[14].End + 3;  // key order is stored order up to "9"
    Rewrite(path, file.substr(0, static_cast<size_t>(cut)));
    qdb::TRescue* rescue = nullptr;
    const auto rescued = Rescue(path, rescue, "secret");
    ExpectNoneInvented(rescued, sound);
    const auto before = std::count_if(sound.begin(), sound.end(),
                                      [&](const StoredItem& s) { return s.End <= cut; });
    EXPECT_GE(static_cast<int64_t>(rescued.size()), before - (compress ? 0 : 1));
    EXPECT_GT(before, 10);
    EXPECT_THROW(Rescue(path, rescue, "wrong"), qdb::EQDBInvalidPW);
    EXPECT_THROW(Rescue(path, rescue, ""), qdb::EQDBInvalidPW);
  }
}

// Blocks that expand to far more than an item may hold: no item is made of
// them, and the rescue neither holds their expansion nor takes long.
TEST_F(RescueTest, BlocksExpandingBeyondAnyItemAreNoItem) {
  sample::MessageText text(3);
  const std::string payload = [&] {
    platform::MemoryStream stream;
    qdb::TQDB db;
    const std::string one = temp_ / "One.trm";
    sample::WriteMailbox(
        one, 1, [&](int i) { return MakeMessage(text, i, 10); }, false, "");
    db.SetReadOnly(true);
    db.SetFileName(one);
    db.SetItemIndex(0);
    db.GetItem(stream);
    return std::string(stream.View());
  }();
  // One stored block holding the message's header, then records each
  // encoding 32,768 line ends as one run, with no index after them.
  std::string data;
  const auto record = [&data](const std::string& block) {
    data += static_cast<char>(block.size() & 0xff);
    data += static_cast<char>(block.size() >> 8);
    data += block;
  };
  std::string first(1, static_cast<char>(qdb::kStoredBlock));
  first += payload.substr(0, payload.size() - 3);
  first += std::string(qdb::kCompressionBlockSize - (first.size() - 1), '\n');
  record(first);
  // A control word with the first item a copy, then the run: 0x00 R B.
  const std::string run = std::string("\x40\x80\x00\x00", 4) + "\x7f\xf0\n";
  while (data.size() < 4'900'000) record(run);
  WriteFile(temp_ / "Bomb.trm", std::string("QDB\0", 4) + "\xff\xff\xff\x7f" + data);
  const auto started = std::chrono::steady_clock::now();
  const auto rescued = Rescue(temp_ / "Bomb.trm");
  EXPECT_TRUE(rescued.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace
