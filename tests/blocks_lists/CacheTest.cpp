#include "qdb/blocks/Cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <list>
#include <random>
#include <string>

#include "platform/MemoryStream.h"

namespace qdb {
namespace {

// An item of `size` bytes, each the low byte of `seed` plus its position.
void Fill(platform::MemoryStream& stream, int size, int seed = 0) {
  // Clearing first makes `size` the whole length even when the stream is reused. Byte values wrap
  // at 256: with seed 9, position 247 holds 0.
  stream.Clear();
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<uint8_t>(seed + i);
    stream.WriteBuffer(&byte, 1);
  }
}

// The item is destroyed on return, so whatever the tests read later must be the cache's own copy.
void StoreItem(TCacheList& cache, const std::string& key, int size, int seed = 0) {
  platform::MemoryStream item;
  Fill(item, size, seed);
  cache.Store(item, key);
}

// A lookup alone changes no counter and no stamp, so tests can call this between steps without
// disturbing the figures they check.
bool Holds(const TCacheList& cache, const std::string& key) {
  int32_t index;
  return cache.Find(key, index);
}

TEST(TCache, CopiesTheWholeSourceWhateverItsPosition) {
  platform::MemoryStream source;
  Fill(source, 10, 5);
  source.SetPosition(7);
  TCache copy(source, 42);
  EXPECT_EQ(copy.Stamp(), 42);
  EXPECT_EQ(copy.Size(), 10);
  EXPECT_EQ(copy.Data().View(), source.View());
  // Copying rewinds the source as well as the copy, so a caller loses the position it had set.
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(copy.Data().Position(), 0);
}

TEST(TCacheList, StartsEmptyCaseSensitiveAndSorted) {
  TCacheList cache;
  EXPECT_TRUE(cache.CaseSensitive());
  EXPECT_TRUE(cache.Sorted());
  EXPECT_EQ(cache.MaxSize(), 65536);
  EXPECT_EQ(cache.Count(), 0);
  // With no requests yet the rate is 0, not a division by zero.
  EXPECT_EQ(cache.HitRate(), 0);
}

TEST(TCacheList, StoreAndRetrieveRoundTrip) {
  TCacheList cache;
  platform::MemoryStream item;
  Fill(item, 300, 9);
  item.SetPosition(120);
  cache.Store(item, "Key");
  EXPECT_EQ(item.Position(), 0);
  EXPECT_EQ(cache.TotalSize(), 300);
  EXPECT_EQ(cache.Requests(), 1);
  EXPECT_EQ(cache.Hits(), 0);
  EXPECT_EQ(cache.LastStamp(), 1);
  EXPECT_FALSE(Holds(cache, "key"));  // case matters in the cache

  int32_t index = -1;
  ASSERT_TRUE(cache.Find("Key", index));
  platform::MemoryStream out;
  cache.Retrieve(out, index);
  EXPECT_EQ(out.View(), item.View());
  EXPECT_EQ(cache.Hits(), 1);
  EXPECT_EQ(cache.Requests(), 2);
  EXPECT_EQ(cache.LastStamp(), 2);
  // Serving a copy gives it a new stamp, which is what keeps recently used copies from being
  // dropped.
  EXPECT_EQ(cache.Objects(index)->Stamp(), 2);
  EXPECT_EQ(cache.HitRate(), 50);
}

TEST(TCacheList, RetrieveWritesAtThePositionAndLeavesTheRest) {
  TCacheList cache;
  StoreItem(cache, "a", 4, 1);  // bytes 1 2 3 4
  platform::MemoryStream dest;
  Fill(dest, 10, 100);  // bytes 100 .. 109
  dest.SetPosition(3);
  cache.Retrieve(dest, 0);
  ASSERT_EQ(dest.Size(), 10);
  const uint8_t expected[] = {100, 101, 102, 1, 2, 3, 4, 107, 108, 109};
  EXPECT_EQ(dest.View(), std::string_view(reinterpret_cast<const char*>(expected), 10));
  // Writing began at 3 and covered 4 bytes; the stream is neither cut off nor rewound.
  EXPECT_EQ(dest.Position(), 7);
}

// An item must be strictly smaller than the limit, so even an empty one is refused when the limit
// is 0. A refused item leaves the counters and the stamp alone. The total of all copies, by
// contrast, may equal the limit, as the eviction test below shows.
TEST(TCacheList, ItemsAsLargeAsTheLimitAreNeverCached) {
  struct Case {
    int32_t maxSize;
    int itemSize;
    bool cached;
  };
  const Case cases[] = {{65536, 65536, false}, {65536, 70000, false}, {65536, 65535, true},
                        {0, 0, false},         {-5, 0, false},        {1, 0, true},
                        {1, 1, false}};
  for (const Case& c : cases) {
    TCacheList cache;
    cache.SetMaxSize(c.maxSize);
    StoreItem(cache, "k", c.itemSize);
    EXPECT_EQ(Holds(cache, "k"), c.cached) << c.maxSize << " " << c.itemSize;
    EXPECT_EQ(cache.Requests(), c.cached ? 1 : 0);
    EXPECT_EQ(cache.LastStamp(), c.cached ? 1 : 0);
    EXPECT_EQ(cache.TotalSize(), c.cached ? c.itemSize : 0);
  }
}

// 40000 + 30000 is over the default limit of 65536, so the older copy has to go before the second
// one fits.
TEST(TCacheList, MakingRoomDropsTheOlderCopy) {
  TCacheList cache;
  StoreItem(cache, "first", 40000);
  StoreItem(cache, "second", 30000);
  EXPECT_FALSE(Holds(cache, "first"));
  EXPECT_TRUE(Holds(cache, "second"));
  EXPECT_EQ(cache.Evictions(), 1);
  EXPECT_EQ(cache.TotalSize(), 30000);
}

// The stamps are A 1, B 2, C 3; serving A moves it to 4, so D evicts B. E then needs 2000 bytes:
// dropping C leaves 2000 in use and dropping A leaves 1000, and 1000 + 2000 just meets the limit
// of 3000.
TEST(TCacheList, ServingACopyProtectsItFromEviction) {
  TCacheList cache;
  cache.SetMaxSize(3000);
  StoreItem(cache, "A", 1000);
  StoreItem(cache, "B", 1000);
  StoreItem(cache, "C", 1000);
  int32_t index;
  ASSERT_TRUE(cache.Find("A", index));
  platform::MemoryStream out;
  cache.Retrieve(out, index);
  StoreItem(cache, "D", 1000);
  EXPECT_TRUE(Holds(cache, "A"));
  EXPECT_FALSE(Holds(cache, "B"));
  EXPECT_TRUE(Holds(cache, "C"));
  EXPECT_TRUE(Holds(cache, "D"));
  // Needing room for two more drops C, then A (served before D was stored).
  StoreItem(cache, "E", 2000);
  EXPECT_FALSE(Holds(cache, "C"));
  EXPECT_FALSE(Holds(cache, "A"));
  EXPECT_TRUE(Holds(cache, "D"));
  EXPECT_EQ(cache.Evictions(), 3);
  EXPECT_EQ(cache.TotalSize(), 3000);
}

TEST(TCacheList, EmptyItemIsCachedAndAddsNoSize) {
  TCacheList cache;
  StoreItem(cache, "empty", 0);
  EXPECT_TRUE(Holds(cache, "empty"));
  EXPECT_EQ(cache.TotalSize(), 0);
  platform::MemoryStream out;
  cache.Retrieve(out, 0);
  EXPECT_EQ(out.Size(), 0);
  EXPECT_EQ(cache.Hits(), 1);
}

// A caller with new contents for a key must remove the old copy first. The refused store is not
// counted as a request, yet it still uses up a stamp.
TEST(TCacheList, StoringAKeyAgainKeepsTheOldCopy) {
  TCacheList cache;
  StoreItem(cache, "k", 10, 1);
  StoreItem(cache, "k", 20, 2);
  EXPECT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.TotalSize(), 10);
  EXPECT_EQ(cache.Requests(), 1);
  EXPECT_EQ(cache.LastStamp(), 2);
  platform::MemoryStream expected;
  Fill(expected, 10, 1);
  EXPECT_EQ(cache.Objects(0)->Data().View(), expected.View());
}

// Removing an unknown key does nothing, and a removal on request is not counted as an eviction.
TEST(TCacheList, RemoveDropsOneCopyAndKeepsTheCounters) {
  TCacheList cache;
  StoreItem(cache, "a", 10);
  StoreItem(cache, "b", 20);
  cache.Remove("a");
  cache.Remove("missing");
  EXPECT_FALSE(Holds(cache, "a"));
  EXPECT_TRUE(Holds(cache, "b"));
  EXPECT_EQ(cache.TotalSize(), 20);
  EXPECT_EQ(cache.Requests(), 2);
  EXPECT_EQ(cache.Evictions(), 0);
}

// Exact halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38,
// and 5 of 200 is 2.5 and gives 2.
TEST(TCacheList, HitRateRoundsHalfToEven) {
  struct Case {
    int stores;
    int hits;
    int32_t rate;
  };
  // Requests = stores + hits.
  const Case cases[] = {{7, 1, 12},  {5, 3, 38},  {0, 0, 0},   {1, 1, 50},  {199, 1, 0},
                        {197, 3, 2}, {195, 5, 2}, {193, 7, 4}, {0, 1, 100}, {2, 1, 33}};
  for (const Case& c : cases) {
    TCacheList cache;
    // The items are empty so that none is evicted, and the keys differ because storing a key twice
    // would not count as a request.
    for (int i = 0; i < c.stores; ++i) StoreItem(cache, std::to_string(i), 0);
    // Hits need a copy to serve even when the case has no stores; the reset then takes the request
    // for storing it out of the count.
    if (c.hits > 0 && c.stores == 0) StoreItem(cache, "x", 0);
    if (c.stores == 0 && c.hits > 0) cache.ResetStatistics();
    platform::MemoryStream out;
    for (int i = 0; i < c.hits; ++i) cache.Retrieve(out, 0);
    ASSERT_EQ(cache.Hits(), c.hits);
    ASSERT_EQ(cache.Requests(), c.stores + c.hits);
    EXPECT_EQ(cache.HitRate(), c.rate) << c.hits << "/" << c.stores + c.hits;
  }
}

TEST(TCacheList, ResetStatisticsKeepsTheCopiesAndSetMaxSizeDropsThem) {
  TCacheList cache;
  StoreItem(cache, "a", 100);
  StoreItem(cache, "b", 100);
  platform::MemoryStream out;
  cache.Retrieve(out, 0);
  StoreItem(cache, "c", 30000);
  // Serving a gave it stamp 3, so b with stamp 2 is the oldest. The total would be 65600; without
  // b it is 65500.
  StoreItem(cache, "d", 35400);  // drops b, the oldest
  ASSERT_EQ(cache.Evictions(), 1);

  cache.ResetStatistics();
  EXPECT_EQ(cache.Hits(), 0);
  EXPECT_EQ(cache.Requests(), 0);
  EXPECT_EQ(cache.Evictions(), 0);
  EXPECT_EQ(cache.HitRate(), 0);
  EXPECT_EQ(cache.Count(), 3);
  EXPECT_EQ(cache.TotalSize(), 65500);
  EXPECT_TRUE(Holds(cache, "a"));
  EXPECT_FALSE(Holds(cache, "b"));
  // The stamp survives the reset because the remaining copies are still ordered by theirs.
  EXPECT_EQ(cache.LastStamp(), 5);

  // Makes the counters non-zero again, so that the zeros below come from SetMaxSize and not from
  // the earlier reset.
  cache.Retrieve(out, 0);
  cache.SetMaxSize(1000);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.MaxSize(), 1000);
  EXPECT_EQ(cache.TotalSize(), 0);
  EXPECT_EQ(cache.Hits(), 0);
  EXPECT_EQ(cache.Requests(), 0);
  EXPECT_EQ(cache.LastStamp(), 0);
}

// Stamps order the copies for eviction; at the end of their range they are
// renumbered instead of wrapping to negative values, which would make the
// newest copy look like the oldest.
class StampedCache : public TCacheList {
 public:
  using TCacheList::SetLastStamp;
};

TEST(TCacheList, StampsKeepTheirOrderAtTheEndOfTheirRange) {
  StampedCache cache;
  cache.SetMaxSize(3000);
  // Leaves two stamps: "old" and "mid" take them, and "new" forces the renumbering.
  cache.SetLastStamp(INT32_MAX - 2);
  StoreItem(cache, "old", 1000);
  StoreItem(cache, "mid", 1000);
  StoreItem(cache, "new", 1000);  // needs a stamp past the range
  EXPECT_GT(cache.Objects(2)->Stamp(), 0);
  int32_t index;
  // Looked up again by key, since positions in the sorted list follow the keys and not the order
  // of storing.
  ASSERT_TRUE(cache.Find("old", index));
  platform::MemoryStream out;
  cache.Retrieve(out, index);
  StoreItem(cache, "next", 1000);  // must drop "mid", the least recent
  EXPECT_TRUE(Holds(cache, "old"));
  EXPECT_FALSE(Holds(cache, "mid"));
  EXPECT_TRUE(Holds(cache, "new"));
  EXPECT_TRUE(Holds(cache, "next"));
}

// The copies held after a long mix of stores, hits and removals, of items
// of several sizes, are those a plain least-recently-used list predicts,
// storing a held key included (it still makes room first, and keeps the old
// copy without using it); each copy served holds the bytes stored under its
// key, whether it was made new or in the room of a dropped one, and no copy
// holds more room than a new copy of its size would.
TEST(TCacheList, DropsTheLeastRecentlyUsedCopyAcrossAMixOfUses) {
  struct Held {
    std::string key;
    int size;
    int seed;
  };
  constexpr int kMaxSize = 40000;
  TCacheList cache;
  cache.SetMaxSize(kMaxSize);
  std::list<Held> model;  // least recent first
  int64_t evictions = 0;
  std::mt19937 random(7);
  const auto find = [&](const std::string& key) {
    return std::find_if(model.begin(), model.end(), [&](const Held& h) { return h.key == key; });
  };
  for (int step = 0; step < 5000; ++step) {
    const std::string key = "k" + std::to_string(random() % 9);
    // Mostly 2 KiB, sometimes larger than the 8 KiB room of a small copy.
    const int size = random() % 5 == 0 ? 9000 + static_cast<int>(random() % 3000)
                                       : 2048 + static_cast<int>(random() % 3);
    switch (random() % 4) {
      case 0:
      case 1: {
        int total = 0;
        for (const Held& h : model) total += h.size;
        while (!model.empty() && size + total > kMaxSize) {
          total -= model.front().size;
          model.pop_front();
          ++evictions;
        }
        if (find(key) == model.end()) model.push_back({key, size, step});
        StoreItem(cache, key, size, step);
        break;
      }
      case 2: {
        const auto held = find(key);
        int32_t index;
        ASSERT_EQ(cache.Find(key, index), held != model.end()) << step;
        if (held == model.end()) break;
        platform::MemoryStream out;
        cache.Retrieve(out, index);
        platform::MemoryStream expected;
        Fill(expected, held->size, held->seed);
        ASSERT_EQ(out.View(), expected.View()) << step;
        model.splice(model.end(), model, held);
        break;
      }
      default:
        if (const auto held = find(key); held != model.end()) model.erase(held);
        cache.Remove(key);
    }
    ASSERT_EQ(cache.Count(), static_cast<int32_t>(model.size())) << step;
    int total = 0;
    for (const Held& h : model) {
      total += h.size;
      int32_t index;
      ASSERT_TRUE(cache.Find(h.key, index)) << step << " " << h.key;
      const platform::MemoryStream& data = cache.Objects(index)->Data();
      ASSERT_LE(data.Capacity(), platform::MemoryStream::RoomFor(h.size)) << step;
    }
    ASSERT_EQ(cache.TotalSize(), total) << step;
    ASSERT_EQ(cache.Evictions(), evictions) << step;
  }
}

// Switching the cache to ignore case drops copies whose keys now collide;
// eviction goes on in order of use over what is left.
TEST(TCacheList, EvictsInOrderAfterCopiesAreDroppedBySwitchingCase) {
  TCacheList cache;
  cache.SetMaxSize(4000);
  StoreItem(cache, "a", 1000);
  StoreItem(cache, "B", 1000);
  StoreItem(cache, "b", 1000);
  cache.SetCaseSensitive(false);
  ASSERT_EQ(cache.Count(), 2);
  ASSERT_EQ(cache.TotalSize(), 2000);
  StoreItem(cache, "c", 1000);
  StoreItem(cache, "d", 1000);
  StoreItem(cache, "e", 1000);  // drops "a"
  EXPECT_FALSE(Holds(cache, "a"));
  EXPECT_TRUE(Holds(cache, "b"));
  StoreItem(cache, "f", 1000);  // drops the one left of "B" and "b"
  EXPECT_FALSE(Holds(cache, "b"));
  for (const char* key : {"c", "d", "e", "f"}) EXPECT_TRUE(Holds(cache, key)) << key;
  EXPECT_EQ(cache.Count(), 4);
  EXPECT_EQ(cache.TotalSize(), 4000);
  EXPECT_EQ(cache.Evictions(), 2);
}

}  // namespace
}  // namespace qdb
