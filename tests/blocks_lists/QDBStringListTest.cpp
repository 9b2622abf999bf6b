#include "qdb/blocks/QDBStringList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Collation.h"
#include "qdb/QDBErrors.h"
#include "qdb/blocks/IndexList.h"

namespace qdb {
namespace {

void* Tag(intptr_t n) {
  return reinterpret_cast<void*>(n);
}

std::vector<std::string> KeysOf(const TQDBStringList& list) {
  std::vector<std::string> keys;
  for (int32_t i = 0; i < list.Count(); ++i) keys.push_back(list.Strings(i));
  return keys;
}

// Sorting is switched on before the first Add, so keys are placed as they arrive. Tags count in
// the order given, not in sorted order, which lets a test tell which addition survived.
TQDBStringList& Sorted(TQDBStringList& list, std::initializer_list<const char*> keys) {
  list.SetSorted(true);
  intptr_t n = 0;
  for (const char* key : keys) list.Add(key, Tag(++n));
  return list;
}

TEST(TQDBStringList, FindReportsPositionOrInsertionPoint) {
  TQDBStringList list;
  int32_t index = -1;
  EXPECT_FALSE(list.Find("x", index));
  EXPECT_EQ(index, 0);

  Sorted(list, {"b", "d", "f", "h"});
  struct Case {
    const char* key;
    bool found;
    int32_t index;
  };
  // When a key is not found, index is where it would go: "c" falls between "b" at 0 and "d" at 1,
  // so 1, and "z" gives the count, 4. "D" finds "d" because case is ignored by default.
  const Case cases[] = {{"a", false, 0}, {"b", true, 0},  {"c", false, 1}, {"D", true, 1},
                        {"f", true, 2},  {"g", false, 3}, {"h", true, 3},  {"z", false, 4},
                        {"", false, 0},  {"ha", false, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(list.Find(c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
}

TEST(TQDBStringList, SortedAddKeepsOrderAndReturnsThePosition) {
  TQDBStringList list;
  list.SetSorted(true);
  EXPECT_EQ(list.Add("10", Tag(1)), 0);
  EXPECT_EQ(list.Add("0", Tag(2)), 0);
  EXPECT_EQ(list.Add("2", Tag(3)), 2);
  EXPECT_EQ(list.Add("1", Tag(4)), 1);
  // Keys compare as text, not as numbers, so "10" comes before "2".
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"0", "1", "10", "2"}));
  EXPECT_EQ(list.Objects(2), Tag(1));
  EXPECT_EQ(list.Objects(3), Tag(3));
}

TEST(TQDBStringList, DuplicatesDependOnCaseSensitivity) {
  TQDBStringList ignoring;
  Sorted(ignoring, {"ABC"});
  try {
    ignoring.Add("abc", Tag(9));
    FAIL() << "no error";
  } catch (const EQDBListError& e) {
    EXPECT_STREQ(e.what(), "Duplicate keys are not allowed");
  }
  EXPECT_EQ(KeysOf(ignoring), (std::vector<std::string>{"ABC"}));
  EXPECT_EQ(ignoring.Objects(0), Tag(1));

  TQDBStringList sensitive;
  sensitive.SetCaseSensitive(true);
  Sorted(sensitive, {"ABC", "abc", "Abc"});
  // Keys that are equal but for case sort lower case before upper, decided from the left: "abc"
  // comes before "Abc", and "Abc" before "ABC".
  EXPECT_EQ(KeysOf(sensitive), (std::vector<std::string>{"abc", "Abc", "ABC"}));
  EXPECT_THROW(sensitive.Add("Abc", nullptr), EQDBListError);
}

TEST(TQDBStringList, UnsortedAddAppendsDuplicates) {
  TQDBStringList list;
  EXPECT_EQ(list.Add("b", Tag(1)), 0);
  EXPECT_EQ(list.Add("a", Tag(2)), 1);
  EXPECT_EQ(list.Add("B", Tag(3)), 2);
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"b", "a", "B"}));
}

TEST(TQDBStringList, KeyIsCutAtItsFirstZeroCharacter) {
  TQDBStringList list;
  list.SetSorted(true);
  // The length 5 is needed: without it the string would be built from "ab" alone and the test
  // would prove nothing.
  list.Add(std::string("ab\0cd", 5), Tag(1));
  EXPECT_EQ(list.Strings(0), "ab");
  int32_t index = -1;
  EXPECT_TRUE(list.Find(std::string("ab\0zz", 5), index));
  EXPECT_EQ(index, 0);
  EXPECT_THROW(list.Add("ab", nullptr), EQDBListError);
}

TEST(TQDBStringList, PositionsOutsideTheListAreRefused) {
  TQDBStringList list;
  list.Add("a", nullptr);
  EXPECT_THROW(list.Strings(1), EQDBListError);
  EXPECT_THROW(list.Objects(-1), EQDBListError);
  EXPECT_THROW(list.Delete(1), EQDBListError);
  EXPECT_EQ(list.Count(), 1);
}

TEST(TQDBStringList, ReverseTurnsAnAppendedListAroundOnce) {
  TQDBStringList list;
  for (const char* key : {"0", "1", "2", "3", "4"}) list.Add(key, nullptr);
  list.Reverse();
  // Reverse marks the list as sorted without regard to the result: "4" to "0" is not ascending,
  // yet Sorted() is true. Searching works afterwards only if the entries were appended in
  // descending order.
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  list.Reverse();  // sorted now: nothing happens
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"4", "3", "2", "1", "0"}));
}

// The way an index is loaded: room made first, entries appended in stored
// (descending) order, one Reverse; the result must search like a sorted list.
TEST(TQDBStringList, LoadingDescendingKeysAndReversingGivesASearchableList) {
  std::vector<std::string> keys;
  for (int n = 0; n < 5000; ++n) keys.push_back(std::to_string(n));
  // The order has to come from the comparison the list searches with, here ignoring case; another
  // ordering could leave the keys in an order that Find cannot search.
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return platform::CompareKeys(a, b, false) > 0;
  });
  TQDBStringList list;
  list.SetCapacity(static_cast<int32_t>(keys.size()));
  const int32_t capacity = list.Capacity();
  list.SetSorted(false);
  for (const std::string& key : keys) list.Add(key, nullptr);
  EXPECT_EQ(list.Capacity(), capacity);
  list.Reverse();
  std::reverse(keys.begin(), keys.end());
  ASSERT_EQ(KeysOf(list), keys);
  for (int32_t i = 0; i < list.Count(); ++i) {
    int32_t index = -1;
    ASSERT_TRUE(list.Find(keys[i], index));
    ASSERT_EQ(index, i);
  }
}

TEST(TQDBStringList, IgnoringCaseRemovesCaseDuplicatesKeepingTheFirst) {
  TQDBStringList list;
  list.SetCaseSensitive(true);
  Sorted(list, {"abc", "ABC", "abd", "ABD", "Abd", "x"});
  ASSERT_EQ(KeysOf(list), (std::vector<std::string>{"abc", "ABC", "abd", "Abd", "ABD", "x"}));
  list.SetCaseSensitive(false);
  EXPECT_FALSE(list.CaseSensitive());
  // Of neighbours that became equal, the first in sorted order stays: "abd" with tag 3 outlives
  // "Abd" and "ABD", whose tags are 5 and 4.
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"abc", "abd", "x"}));
  EXPECT_EQ(list.Objects(1), Tag(3));
  list.SetCaseSensitive(true);  // changes no entry
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"abc", "abd", "x"}));

  TQDBStringList empty;
  empty.SetCaseSensitive(true);
  EXPECT_TRUE(empty.CaseSensitive());
}

// Random keys of mixed case added, found and deleted, against a sorted vector
// under the same comparison.
TEST(TQDBStringList, MatchesASortedModel) {
  for (bool caseSensitive : {false, true}) {
    std::mt19937 rng(caseSensitive ? 7 : 8);
    const auto less = [caseSensitive](const std::string& a, const std::string& b) {
      return platform::CompareKeys(a, b, caseSensitive) < 0;
    };
    TQDBStringList list;
    list.SetCaseSensitive(caseSensitive);
    list.SetSorted(true);
    std::vector<std::string> model;
    for (int step = 0; step < 6000; ++step) {
      std::string key;
      const int length = static_cast<int>(rng() % 4);
      // Up to 3 characters from an alphabet of 7 give 1 + 7 + 49 + 343 = 400 possible keys, so
      // 6000 steps meet plenty of duplicates. The empty key is among them.
      for (int i = 0; i < length; ++i) key += "aAbB\xe9\xc9z"[rng() % 7];
      // lower_bound yields the first key not less than this one, which is the position of a match
      // and otherwise the insertion point, just what Find must report in either case.
      const auto at = std::lower_bound(model.begin(), model.end(), key, less);
      const bool present = at != model.end() && !less(key, *at);
      int32_t index = -1;
      ASSERT_EQ(list.Find(key, index), present) << key;
      ASSERT_EQ(index, at - model.begin());
      if (present && rng() % 2 == 0) {
        list.Delete(index);
        model.erase(at);
      } else if (!present) {
        ASSERT_EQ(list.Add(key, nullptr), at - model.begin());
        model.insert(at, key);
      }
    }
    ASSERT_EQ(KeysOf(list), model);
  }
}

// Ascending keys added at the end while the first is deleted, as the item
// cache of a sequential reader does, with now and then a key looked for
// before the window: each is found at its place.
TEST(TQDBStringList, FindsItsPlaceInAWindowSlidingOverAscendingKeys) {
  TQDBStringList list;
  list.SetCaseSensitive(true);
  list.SetSorted(true);
  std::vector<std::string> model;
  const auto keyOf = [](int n) {
    std::string key = std::to_string(n);
    return std::string(6 - key.size(), '0') + key;
  };
  for (int n = 0; n < 3000; ++n) {
    const std::string key = keyOf(n);
    int32_t index = -1;
    ASSERT_FALSE(list.Find(key, index)) << key;
    ASSERT_EQ(index, static_cast<int32_t>(model.size())) << key;
    ASSERT_EQ(list.Add(key, nullptr), static_cast<int32_t>(model.size())) << key;
    model.push_back(key);
    if (model.size() > 5) {
      list.Delete(0);
      model.erase(model.begin());
    }
    // (A key of a negative number would hold "-", which the key order passes over.)
    if (n % 7 == 0 && n >= 100) {
      ASSERT_FALSE(list.Find(keyOf(n - 100), index));
      ASSERT_EQ(index, 0);
      ASSERT_TRUE(list.Find(model[model.size() / 2], index));
      ASSERT_EQ(index, static_cast<int32_t>(model.size() / 2));
    }
  }
  ASSERT_EQ(KeysOf(list), model);
}

TEST(TIndexList, OwnsItsEntries) {
  TIndexList list;
  list.SetSorted(true);
  auto entry = std::make_unique<TIndex>();
  entry->Offset = 10;
  entry->StoredSize = 20;
  entry->Flags = TIndex::kCompressed;
  // The second Add also lands at 0 and pushes "b" to 1, which is why the fields are read from
  // Objects(1).
  EXPECT_EQ(list.Add("b", std::move(entry)), 0);
  EXPECT_EQ(list.Add("a", std::make_unique<TIndex>()), 0);
  EXPECT_EQ(list.Objects(1)->Offset, 10);
  EXPECT_EQ(list.Objects(1)->StoredSize, 20);
  EXPECT_EQ(list.Objects(1)->Flags, 2);
  // A refused entry is released by the list (the leak checker sees it otherwise).
  EXPECT_THROW(list.Add("B", std::make_unique<TIndex>()), EQDBListError);
  list.FreeAndDelete(0);
  EXPECT_EQ(list.Strings(0), "b");
  list.EmptyAndClear();
  EXPECT_EQ(list.Count(), 0);
  for (int n = 0; n < 100; ++n) list.Add(std::to_string(n), std::make_unique<TIndex>());
  // The rest goes with the list.
}

TEST(TIndexList, EntriesRemovedByTheCaseSwitchAreReleased) {
  TIndexList list;
  list.SetCaseSensitive(true);
  list.SetSorted(true);
  for (const char* key : {"k", "K", "m"}) list.Add(key, std::make_unique<TIndex>());
  list.SetCaseSensitive(false);
  // The assertion sees the keys alone; whether the entry of "K" was freed is left to a leak
  // checker.
  EXPECT_EQ(KeysOf(list), (std::vector<std::string>{"k", "m"}));
}

}  // namespace
}  // namespace qdb
