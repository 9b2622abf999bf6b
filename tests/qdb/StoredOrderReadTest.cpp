// Reading items in the order the data section stores them: every item asked
// for comes once with its exact bytes (a compressed one expanded), across
// several large reads on one thread or several, and a damaged entry or the
// caller's own failure ends the read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251 + seed) % 256);
  return bytes;
}

// Items added in an order unrelated to their keys, large enough together
// that they take several reads, some compressed and one empty.
struct Sample {
  std::map<std::string, std::string> items;
  std::vector<std::string> added;  // keys in the order their bytes are stored
};

Sample WriteSample(TQDB& db) {
  Sample sample;
  for (int i = 0; i < 60; ++i) {
    const std::string key = std::to_string((i * 37) % 60);
    const std::string bytes = i == 7 ? std::string() : Pattern(250000 + 1000 * i, i);
    db.SetCompression(i % 9 == 4);
    platform::MemoryStream stream;
    SetText(stream, bytes);
    db.AddItem(stream, key);
    sample.items[key] = bytes;
    sample.added.push_back(key);
  }
  return sample;
}

class StoredOrderRead : public QDBTest {};

TEST_F(StoredOrderRead, GivesEveryItemAskedForOnce) {
  const std::string path = Path("items.qdb");
  Sample sample;
  {
    TQDB db(env_);
    db.SetFileName(path);
    sample = WriteSample(db);
    db.SetFileName("");
  }
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read in place" : "from the working copy");
    TQDB db(env_);
    db.SetReadOnly(readOnly);
    db.SetFileName(path);
    db.SetItemIndex(3);
    struct Case {
      const char* what;
      std::vector<int32_t> indices;
    };
    std::vector<int32_t> all;
    for (int32_t i = 0; i < db.Count(); ++i) all.push_back(i);
    const std::vector<Case> cases = {
        {"all of them", all},
        {"a few far apart", {59, 0, 31}},
        {"none", {}},
    };
    std::vector<std::string> keys;
    for (int32_t i = 0; i < db.Count(); ++i) keys.push_back(db.KeyAt(i));
    for (const Case& test : cases) {
      for (const int threads : {1, 3}) {
        SCOPED_TRACE(std::string(test.what) + ", threads: " + std::to_string(threads));
        std::mutex lock;
        std::vector<std::string> seen;
        db.ReadItemsInStoredOrder(
            test.indices,
            [&](int32_t index, std::string_view bytes) {
              const std::string& key = keys.at(static_cast<size_t>(index));
              const std::lock_guard<std::mutex> hold(lock);
              EXPECT_TRUE(bytes == sample.items.at(key)) << "item " << key;
              seen.push_back(key);
            },
            threads);
        std::vector<std::string> expected;
        for (const int32_t index : test.indices) {
          expected.push_back(keys.at(static_cast<size_t>(index)));
        }
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
      }
    }
    EXPECT_EQ(db.ItemIndex(), 3) << "the current item stays";
    db.SetFileName("");
  }
}

TEST_F(StoredOrderRead, ADamagedEntryOrTheCallersFailureEndsTheRead) {
  const std::string path = Path("items.qdb");
  {
    TQDB db(env_);
    db.SetFileName(path);
    WriteSample(db);
    db.SetFileName("");
  }
  TQDB db(env_);
  db.SetReadOnly(true);
  db.SetFileName(path);
  std::vector<int32_t> all;
  for (int32_t i = 0; i < db.Count(); ++i) all.push_back(i);
  for (const int threads : {1, 3}) {
    std::atomic<int> visited{0};
    EXPECT_THROW(db.ReadItemsInStoredOrder(
                     all,
                     [&](int32_t, std::string_view) {
                       if (++visited == 20) throw std::runtime_error("caller");
                     },
                     threads),
                 std::runtime_error);
    EXPECT_LT(visited, db.Count()) << "the read ends at the failure";
  }
  EXPECT_THROW(db.ReadItemsInStoredOrder({db.Count()}, [](int32_t, std::string_view) {}),
               qdb::EQDBIndexError);
  db.SetFileName("");

  // An entry that reaches past the data section.
  const std::string data = "abcdef";
  WriteFile(path, DatabaseFile(data, IndexSection({Entry("a", 0, 3), Entry("b", 3, 40)})));
  TQDB damaged(env_);
  damaged.SetReadOnly(true);
  damaged.SetFileName(path);
  EXPECT_THROW(damaged.ReadItemsInStoredOrder({0, 1}, [](int32_t, std::string_view) {}),
               qdb::EQDBIndexError);
  damaged.SetFileName("");
}

}  // namespace
}  // namespace qdbtest
