// The bound on the bytes one item gives a reader: a compressed item stops
// expanding as soon as it passes the bound, a stored one is refused
// unread, and the error names the item and its file.
#include <gtest/gtest.h>

#include "QDBTestSupport.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/Compression.h"
#include "support/CompressedBomb.h"

namespace qdbtest {
namespace {

using qdb::TQDB;

constexpr int64_t kBlock = qdb::kCompressionBlockSize;

// Counts what it is given and keeps nothing.
class CountingSink final : public platform::Stream {
 public:
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    taken += count;
    return count;
  }
  int64_t Seek(int64_t offset, platform::SeekOrigin origin) override {
    return origin == platform::SeekOrigin::Begin ? offset : taken;
  }
  void SetSize(int64_t) override {}
  int64_t taken = 0;
};

class ItemSizeLimit : public QDBTest {};

TEST_F(ItemSizeLimit, AnItemPassingTheLimitIsRefusedByEveryReadWhateverItsStorage) {
  struct Case {
    const char* what;
    bool compressed;
    int64_t limit;
    bool refused;
  };
  // Four blocks: 131072 bytes expanded, a few hundred stored.
  const Case cases[] = {
      {"compressed, limit at its size", true, 4 * kBlock, false},
      {"compressed, one byte short", true, 4 * kBlock - 1, true},
      {"compressed, within its first block", true, 100, true},
      {"stored, limit at its size", false, 4 * kBlock, false},
      {"stored, one byte short", false, 4 * kBlock - 1, true},
  };
  const std::string bomb = Path("bomb.qdb");
  WriteFile(bomb, testing_support::CompressedBombFile(4));
  const std::string plain =
      MakeDatabase("plain.qdb", {{"0", std::string(static_cast<size_t>(4 * kBlock), 'x')}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TQDB db;
    db.SetReadOnly(true);
    db.SetFileName(c.compressed ? bomb : plain);
    db.SetItemSizeLimit(c.limit);
    db.SetItemIndex(0);
    platform::MemoryStream item;
    CountingSink counter;
    if (!c.refused) {
      db.GetItem(item);
      EXPECT_EQ(item.View(), std::string(static_cast<size_t>(4 * kBlock), 'x'));
      EXPECT_EQ(db.ReadItemInto(counter), 4 * kBlock);
      continue;
    }
    const std::string expected = "Item '0' of the file " + db.FileName() + " is larger than the " +
                                 std::to_string(c.limit) + " bytes it may hold";
    try {
      db.GetItem(item);
      ADD_FAILURE() << "GetItem gave " << item.Size() << " bytes";
    } catch (const qdb::EQDBItemTooLarge& e) {
      EXPECT_EQ(e.what(), expected);
    }
    // Expansion stopped before the block that passes the limit was passed on.
    EXPECT_THROW(db.ReadItemInto(counter), qdb::EQDBItemTooLarge);
    EXPECT_LE(counter.taken, c.limit);
    // The refusal leaves the database usable.
    db.SetItemSizeLimit(qdb::kLargestItem);
    EXPECT_EQ(db.ReadItemInto(counter = {}), 4 * kBlock);
  }
}

TEST_F(ItemSizeLimit, ALimitIsNeverAboveWhatAnItemCanHold) {
  TQDB db;
  db.SetItemSizeLimit(int64_t{1} << 40);
  EXPECT_EQ(db.ItemSizeLimit(), qdb::kLargestItem);
}

TEST_F(ItemSizeLimit, AnItemExpandingPastTwoGibibytesStopsThereByDefault) {
  // 65537 blocks of 32 KiB: one block beyond what an item can hold, from a
  // file of a few megabytes.
  const std::string bomb = Path("bomb.qdb");
  WriteFile(bomb, testing_support::CompressedBombFile(65537));
  TQDB db;
  db.SetReadOnly(true);
  db.SetFileName(bomb);
  db.SetItemIndex(0);
  CountingSink counter;
  EXPECT_THROW(db.ReadItemInto(counter), qdb::EQDBItemTooLarge);
  EXPECT_EQ(counter.taken, 65535 * kBlock);
}

}  // namespace
}  // namespace qdbtest
