// A mailbox is converted the same, and its file read once, whatever order
// its items are stored in: real mailboxes, edited for years or put together
// from others, store their items in an order unrelated to their keys.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "mail/MailboxConversion.h"
#include "platform/Env.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/StringList.h"
#include "qdb/QDB.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// An Env that counts the bytes read through every file it opens for reading
// only, by path (a mailbox is read through such opens; working files and
// destinations are opened for writing).
class ReadCountingEnv : public platform::Env {
 public:
  // Bytes read from files whose path `counts` accepts.
  template <typename Predicate>
  int64_t BytesRead(Predicate counts) {
    std::lock_guard lock(mutex_);
    int64_t total = 0;
    for (const auto& [path, tally] : tallies_) {
      if (counts(path)) total += tally->load();
    }
    return total;
  }

 protected:
  int RefuseOpen(const std::string& path, platform::OpenMode mode) override {
    // Asked just before the open that Opened then reports, on the same thread.
    readOnlyOpen_ = mode == platform::OpenMode::ReadOnly;
    return Env::RefuseOpen(path, mode);
  }
  void Opened(platform::OsFile& file, const std::string& path) override {
    if (!readOnlyOpen_) return;
    std::lock_guard lock(mutex_);
    auto& tally = tallies_[path];
    if (!tally) tally = std::make_unique<std::atomic<int64_t>>(0);
    file.SetReadTally(tally.get());
  }

 private:
  static thread_local bool readOnlyOpen_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<std::atomic<int64_t>>> tallies_;
};

thread_local bool ReadCountingEnv::readOnlyOpen_ = false;

// Message i, the same whatever order it is stored in; bodies from a few
// hundred bytes to above the size of a read window, so that items straddle
// every boundary a reader might have.
mail::cTR3Message Message(int i) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text1 = "Sender " + std::to_string(i) + " <s" + std::to_string(i) + "@example.com>";
  message.Text4 = "Subject " + std::to_string(i);
  message.Date = 45000.0 + i / 24.0;
  message.Flag2 = i % 3 != 0;
  message.LeadingLines.Append("X-Mailer: Torvane 3.5");
  const int lines = i % 17 == 0 ? 900 : 3 + (i * 37) % 120;
  for (int line = 0; line < lines; ++line) {
    message.TrailingLines.Append("Line " + std::to_string(line) + " of message " +
                                 std::to_string(i) + ", some words to fill it.");
  }
  return message;
}

// Enough for the conversion to read ahead on a thread of its own.
constexpr int kMessages = 600;

// The ordinary items of a database, keys and payloads, with the boundary of
// each payload (made from the clock at conversion) put as one token.
std::vector<std::pair<std::string, std::string>> Items(const std::string& path) {
  static const std::regex boundary("!TR36_xMailBoundary[0-9]+_[0-9]+");
  qdb::TQDB database;
  database.SetReadOnly(true);
  database.SetFileName(path);
  std::vector<std::pair<std::string, std::string>> items;
  platform::MemoryStream item;
  for (int32_t i = 0; i < database.Count(); ++i) {
    database.SetItemIndex(i);
    item.Clear();
    database.GetItem(item);
    items.emplace_back(database.KeyAt(i),
                       std::regex_replace(std::string(item.View()), boundary, "BOUNDARY"));
  }
  database.SetFileName("");
  return items;
}

struct Source {
  const char* name;
  bool compress;
  const char* password;
};
constexpr Source kSources[] = {
    {"plain", false, ""},
    {"compressed", true, ""},
    {"protected", false, "pass word"},
};

class StoredOrderTest : public testing::TestWithParam<Source> {
 protected:
  void SetUp() override {
    testing_support::MakeFolders(temp_ / "tmp");
    ui_.givePassword = true;
    ui_.password = "pass word";
  }

  // Writes the messages into `name`, stored in key order or shuffled, and
  // converts it; the bytes the conversion read from anything but its own
  // working files and its destination (from its source, that is).
  int64_t WriteAndConvert(const std::string& name, bool shuffled) {
    const Source& source = GetParam();
    sample::WriteMailbox(temp_ / (name + ".trm"), kMessages, Message, source.compress,
                         source.password, shuffled ? 7 : 0);
    ReadCountingEnv env;
    env.SetTempDirectory(temp_ / "tmp");
    mail::MailboxOptions options;
    options.env = &env;
    // The new mailbox read back goes through a handle's path, which the
    // tally could not tell from the source's.
    options.checkWritten = false;
    platform::StringList summary;
    mail::ConvertMailbox(temp_ / (name + ".trm"), temp_ / (name + ".kmx"), summary, ui_, options);
    const std::string working = temp_ / "tmp";
    const std::string dest = temp_ / (name + ".kmx");
    return env.BytesRead([&](const std::string& path) {
      return path.rfind(working, 0) != 0 && path.rfind(dest, 0) != 0;
    });
  }

  TempFolder temp_;
  testing_support::ScriptedUi ui_;
};

TEST_P(StoredOrderTest, AShuffledMailboxConvertsToWhatItsKeyOrderedTwinGives) {
  WriteAndConvert("Ordered", false);
  WriteAndConvert("Shuffled", true);
  ASSERT_TRUE(ui_.Lines("message").empty()) << ui_.Lines("message").front();
  const auto ordered = Items(temp_ / "Ordered.kmx");
  ASSERT_EQ(ordered.size(), static_cast<size_t>(kMessages));
  EXPECT_TRUE(ordered == Items(temp_ / "Shuffled.kmx"));
}

TEST_P(StoredOrderTest, EachByteOfTheSourceIsReadOnceInAnyOrder) {
  for (const bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "shuffled" : "in key order");
    const std::string name = shuffled ? "Shuffled" : "Ordered";
    const int64_t read = WriteAndConvert(name, shuffled);
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(temp_ / (name + ".trm")));
    ASSERT_TRUE(ui_.Lines("message").empty()) << ui_.Lines("message").front();
    EXPECT_EQ(Items(temp_ / (name + ".kmx")).size(), static_cast<size_t>(kMessages));
    // The index is read three times (twice for its digest); it is small.
    EXPECT_LE(read, size + size / 10) << read << " bytes read of a file of " << size;
    EXPECT_GE(read, size) << "the tally misses reads";
  }
}

TEST_P(StoredOrderTest, ASourceCutShortWhileItIsReadLosesOnlyTheMessagesCutAway) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses to cut a file that another program holds open and locked";
#endif
  // Another program cuts the file to half its size after a sixth of its
  // messages. On one thread, so that what was read before the cut is bounded
  // (the messages before it and one batch read ahead), whatever the timing.
  constexpr int kCutAt = kMessages / 6;
  struct CuttingUi : testing_support::ScriptedUi {
    std::string path;
    void SetProgressMessage(int position, const std::string& text) override {
      if (position == kCutAt) {
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
      }
      ScriptedUi::SetProgressMessage(position, text);
    }
  } ui;
  ui.givePassword = true;
  ui.password = "pass word";
  ui.path = temp_ / "Cut.trm";
  const Source& source = GetParam();
  sample::WriteMailbox(ui.path, kMessages, Message, source.compress, source.password, 7);
  platform::StringList summary;
  mail::MailboxOptions options;
  options.readAhead.fewest = kMessages + 1;
  mail::ConvertMailbox(ui.path, temp_ / "Cut.kmx", summary, ui, options);

  if (std::string(source.password).empty()) {
    // Read where it stands: each message whose bytes were cut away is named
    // and passed over, and every other message is converted.
    EXPECT_TRUE(ui.Lines("message").empty()) << ui.Lines("message").front();
    const auto problems = ui.Lines("problem");
    ASSERT_FALSE(problems.empty());
    for (const auto& problem : problems) {
      EXPECT_NE(problem.find(ui.path), std::string::npos) << problem;
      EXPECT_NE(problem.find("could not be read"), std::string::npos) << problem;
    }
    const auto kept = Items(temp_ / "Cut.kmx");
    EXPECT_GE(kept.size(), static_cast<size_t>(kCutAt));
    EXPECT_EQ(kept.size() + problems.size(), static_cast<size_t>(kMessages));
  } else {
    // Copied whole when it was opened: the cut comes too late to matter.
    EXPECT_TRUE(ui.Lines("message").empty());
    EXPECT_EQ(Items(temp_ / "Cut.kmx").size(), static_cast<size_t>(kMessages));
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, StoredOrderTest, testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
