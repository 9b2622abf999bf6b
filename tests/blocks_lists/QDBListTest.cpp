#include "qdb/blocks/QDBList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "qdb/QDBErrors.h"

namespace qdb {
namespace {

// Makes a recognizable pointer value out of a number. The tests compare these pointers and never
// dereference them.
void* V(intptr_t n) {
  return reinterpret_cast<void*>(n);
}

// The observable layout: entries in order, and exactly as many pages as the
// entries need at the current page size.
void ExpectSameAs(const TQDBList& list, const std::vector<void*>& model) {
  // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
  // statement. Comparing the counts first keeps model[i] within the vector.
  ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size()));
  for (int32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(list.Items(i), model[i]) << "at " << i;
  // Rounds up: 5 entries on pages of 4 give (5 + 3) / 4 = 2 pages, and an empty list gives (0 + 1)
  // / 2 = 0 at page size 2.
  const int32_t pages = (list.Count() + list.PageSize() - 1) / list.PageSize();
  ASSERT_EQ(list.PageCount(), pages);
  ASSERT_EQ(list.Capacity(), list.PageSize() * list.PageSize());
}

TEST(TQDBList, NewListIsEmptyWithCapacityFour) {
  TQDBList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(list.Shift(), 1);
  EXPECT_EQ(list.PageSize(), 2);
  EXPECT_EQ(list.Mask(), 1);
  EXPECT_EQ(list.PageCount(), 0);
  EXPECT_EQ(list.PageBytes(), 2 * static_cast<int32_t>(sizeof(void*)));
  EXPECT_EQ(list.DirectoryBytes(), list.PageBytes());
}

TEST(TQDBList, CapacityQuadruplesWhenTheListIsFull) {
  struct Step {
    int32_t count;  // entries after the insertion
    int32_t capacity;
    int32_t pageSize;
  };
  // The limits 4, 16 and 64 are tried full and then one past. Counts must rise from row to row,
  // because the loop below can insert but not delete.
  const Step steps[] = {{4, 4, 2},   {5, 16, 4},    {16, 16, 4},    {17, 64, 8},
                        {64, 64, 8}, {65, 256, 16}, {257, 1024, 32}};
  TQDBList list;
  intptr_t next = 1;
  for (const Step& step : steps) {
    while (list.Count() < step.count) list.Insert(list.Count(), V(next++));
    EXPECT_EQ(list.Capacity(), step.capacity) << "after " << step.count;
    EXPECT_EQ(list.PageSize(), step.pageSize) << "after " << step.count;
    EXPECT_EQ(list.PageCount(), (step.count + step.pageSize - 1) / step.pageSize);
  }
  for (int32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(list.Items(i), V(i + 1));
}

TEST(TQDBList, InsertingAtTheFrontReversesAcrossPagesAndRepacking) {
  TQDBList list;
  std::vector<void*> model;
  for (intptr_t n = 1; n <= 1100; ++n) {
    list.Insert(0, V(n));
    model.insert(model.begin(), V(n));
  }
  // Growth has passed 4, 16, 64, 256 and 1024, so the capacity is 4096 and the entries sit on 18
  // pages of 64, the last holding 12.
  ExpectSameAs(list, model);
  EXPECT_EQ(list.Items(0), V(1100));
  EXPECT_EQ(list.Items(1099), V(1));
}

TEST(TQDBList, DeletingTheOnlyEntryReleasesThePageButKeepsTheCapacity) {
  TQDBList list;
  // The 17th of these 20 entries raises the capacity to 64. The deletions below do not lower it,
  // even at zero entries; Clear takes it back to 4.
  for (intptr_t n = 0; n < 20; ++n) list.Insert(list.Count(), V(n));
  while (list.Count() > 1) list.Delete(list.Count() - 1);
  EXPECT_EQ(list.PageCount(), 1);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.PageCount(), 0);
  EXPECT_EQ(list.Capacity(), 64);
  list.Clear();
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(list.PageSize(), 2);
  list.Insert(0, V(7));
  EXPECT_EQ(list.Items(0), V(7));
}

TEST(TQDBList, SetCapacityLimits) {
  TQDBList list;
  // 67108864 is 8192 squared. The request itself has to stay below that number: 67108863 is
  // granted, while 67108864 is refused and leaves the capacity alone.
  list.SetCapacity(67108863);
  EXPECT_EQ(list.Capacity(), 67108864);
  EXPECT_EQ(list.PageSize(), 8192);
  EXPECT_EQ(list.DirectoryBytes(), 8192 * static_cast<int32_t>(sizeof(void*)));
  try {
    list.SetCapacity(67108864);
    FAIL() << "no error";
  } catch (const EQDBListError& e) {
    EXPECT_STREQ(e.what(), "The list index is out of bounds");
  }
  EXPECT_EQ(list.Capacity(), 67108864);
  list.SetCapacity(-1);
  EXPECT_EQ(list.Capacity(), 4);
}

TEST(TQDBList, SetCapacityBelowTheEntriesIsRefusedAndChangesNothing) {
  TQDBList list;
  std::vector<void*> model;
  for (intptr_t n = 0; n < 40; ++n) {
    list.Insert(0, V(n));
    model.insert(model.begin(), V(n));
  }
  EXPECT_THROW(list.SetCapacity(10), EQDBListError);
  ExpectSameAs(list, model);
  // A request the list already meets changes nothing either.
  list.SetCapacity(63);
  EXPECT_EQ(list.Capacity(), 64);
  ExpectSameAs(list, model);
  // Lowering the capacity while the entries still fit repacks them into smaller pages.
  while (list.Count() > 10) {
    list.Delete(3);
    model.erase(model.begin() + 3);
  }
  // Goes from pages of 8 to pages of 4: the 10 entries left need 3 pages, which ExpectSameAs
  // checks after the move.
  list.SetCapacity(10);
  EXPECT_EQ(list.Capacity(), 16);
  ExpectSameAs(list, model);
}

TEST(TQDBList, PositionsOutsideTheListAreRefused) {
  TQDBList list;
  list.Insert(0, V(1));
  EXPECT_THROW(list.Items(1), EQDBListError);
  EXPECT_THROW(list.Items(-1), EQDBListError);
  EXPECT_THROW(list.SetItems(1, V(2)), EQDBListError);
  // Insertion accepts one position more than reading, since a position equal to Count appends;
  // with one entry, 2 is the first one refused.
  EXPECT_THROW(list.Insert(2, V(2)), EQDBListError);
  EXPECT_THROW(list.Delete(1), EQDBListError);
  EXPECT_THROW(list.Exchange(0, 1), EQDBListError);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0), V(1));
}

// Running out of memory while growing or while adding a page leaves the list
// exactly as it was, and it keeps working afterwards.
TEST(TQDBList, ExhaustedMemoryLeavesTheListAsItWas) {
  struct Case {
    int32_t entries;  // before the insertion that fails
    int32_t nth;      // which allocation fails
    const char* what;
  };
  const Case cases[] = {{16, 1, "new directory"},
                        {16, 2, "first repacked page"},
                        {16, 3, "second repacked page"},
                        {4, 1, "appended page"}};
  for (const Case& c : cases) {
    TQDBList list;
    std::vector<void*> model;
    for (intptr_t n = 0; n < c.entries; ++n) {
      list.Insert(0, V(n + 1));
      model.insert(model.begin(), V(n + 1));
    }
    if (c.entries == 4) list.SetCapacity(15);  // one full page of 4, room for more pages
    const int32_t capacity = list.Capacity();
    list.FailAllocation(c.nth);
    try {
      list.Insert(1, V(99));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EQDBListError& e) {
      EXPECT_STREQ(e.what(), "Insufficient memory to compress or expand") << c.what;
    }
    list.FailAllocation(0);
    EXPECT_EQ(list.Capacity(), capacity) << c.what;
    ExpectSameAs(list, model);
    list.Insert(1, V(99));
    model.insert(model.begin() + 1, V(99));
    ExpectSameAs(list, model);
  }
}

// Random insertions, deletions, exchanges and growth against a plain vector.
// The position bias matters: front-heavy work wraps every page's ring start,
// back-heavy work fills and empties the last page, and uniform work does both.
enum class Bias { Uniform, Front, Back, PageEdges };

class TQDBListModel : public ::testing::TestWithParam<Bias> {};

// Returns a position from 0 to limit - 1, or 0 when limit is not positive. Callers pass Count() +
// 1 for an insertion, which allows appending, and Count() for a deletion or exchange.
int32_t PickPosition(std::mt19937& rng, Bias bias, int32_t limit, int32_t pageSize) {
  if (limit <= 0) return 0;
  std::uniform_int_distribution<int32_t> any(0, limit - 1);
  std::uniform_int_distribution<int32_t> few(0, std::min(limit - 1, 3));
  switch (bias) {
    case Bias::Uniform:
      return any(rng);
    case Bias::Front:
      return few(rng);
    case Bias::Back:
      return limit - 1 - few(rng);
    case Bias::PageEdges: {
      // With pages of 8 and a draw of 19, page is 2; its ends are 16 and 23, and the shift by -1,
      // 0 or 1 gives 15 to 17 or 22 to 24. The clamp below catches -1 on page 0 and results past
      // the last entry.
      const int32_t page = any(rng) / pageSize;
      const int32_t edge = page * pageSize + (rng() % 2 == 0 ? 0 : pageSize - 1) +
                           static_cast<int32_t>(rng() % 3) - 1;
      return std::clamp(edge, 0, limit - 1);
    }
  }
  return 0;
}

TEST_P(TQDBListModel, MatchesAVector) {
  // Fixed seeds, 1234 to 1237 by bias, make a failing run repeatable with the same standard
  // library.
  std::mt19937 rng(1234 + static_cast<int>(GetParam()));
  TQDBList list;
  std::vector<void*> model;
  intptr_t next = 1;
  for (int round = 0; round < 6; ++round) {
    // Grow to a few thousand entries, shrink most of the way, repeat.
    const int32_t high = 300 + static_cast<int32_t>(rng() % 3000);
    while (list.Count() < high) {
      const int32_t at = PickPosition(rng, GetParam(), list.Count() + 1, list.PageSize());
      list.Insert(at, V(next));
      model.insert(model.begin() + at, V(next));
      ++next;
      if (rng() % 50 == 0 && list.Count() > 1) {
        const int32_t a = PickPosition(rng, GetParam(), list.Count(), list.PageSize());
        const int32_t b = static_cast<int32_t>(rng() % list.Count());
        list.Exchange(a, b);
        std::swap(model[a], model[b]);
      }
      if (rng() % 3 == 0) {
        const int32_t at2 = PickPosition(rng, GetParam(), list.Count(), list.PageSize());
        list.Delete(at2);
        model.erase(model.begin() + at2);
      }
    }
    ExpectSameAs(list, model);
    if (round == 2) {
      list.SetCapacity(list.Capacity());  // repack with the rings at odd starts
      ExpectSameAs(list, model);
    }
    const int32_t low = static_cast<int32_t>(rng() % 50);
    while (list.Count() > low) {
      const int32_t at = PickPosition(rng, GetParam(), list.Count(), list.PageSize());
      list.Delete(at);
      model.erase(model.begin() + at);
    }
    ExpectSameAs(list, model);
  }
  while (list.Count() > 0) {
    list.Delete(0);
    model.erase(model.begin());
  }
  ExpectSameAs(list, model);
  EXPECT_EQ(list.PageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Biases, TQDBListModel,
                         ::testing::Values(Bias::Uniform, Bias::Front, Bias::Back,
                                           Bias::PageEdges));

}  // namespace
}  // namespace qdb
