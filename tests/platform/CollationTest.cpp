#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Collation.h"
#include "platform/PortableCollation.h"

namespace {

using platform::CompareKeys;

int Sign(int value) {
  return (value > 0) - (value < 0);
}

struct Case {
  const char* a;
  const char* b;
  int ignoringCase;
  int withCase;
};

// The portable table on every build; on Windows CompareKeys is the system's
// comparison instead, checked against this table in CollationComparisonTest.
TEST(Collation, PortableTableOrdersKeysAsTheDatabaseExpects) {
  const Case cases[] = {
      {"", "", 0, 0},           {"", "a", -1, -1},
      {"abc", "abd", -1, -1},   {"abc", "ABC", 0, -1},  // case ties: small letter first
      {"ABC", "abc", 0, 1},     {"Abc", "aBc", 0, 1},   // the first difference of case decides
      {"ab", "AC", -1, -1},                             // any other difference outweighs case
      {"a", "AB", -1, -1},                              // a prefix sorts first
      {"_x", "ax", -1, -1},                             // punctuation below letters, as folded
      {"Zebra", "apple", 1, 1},                         // folding puts capitals among small letters
      {"10", "9", -1, -1},                              // digits compare as text
      {"\xC0", "\xE0", 0, 1},                           // A grave with its small letter
      {"\xD7", "\xF7", -1, -1},  // multiplication and division signs are no pair
      {"\x8A", "\x9A", 0, 1},    // S caron
      {"\x9F", "\xFF", 0, 1},    // Y diaeresis
      {"\xFF", "z", 1, 1},       // bytes compare unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Sign(platform::PortableCompareKeys(c.a, c.b, false)), c.ignoringCase);
    EXPECT_EQ(Sign(platform::PortableCompareKeys(c.a, c.b, true)), c.withCase);
    EXPECT_EQ(Sign(platform::PortableCompareKeys(c.b, c.a, false)), -c.ignoringCase);
    EXPECT_EQ(Sign(platform::PortableCompareKeys(c.b, c.a, true)), -c.withCase);
  }
}

TEST(Collation, CaseSensitiveOrderIsAlsoInOrderIgnoringCase) {
  std::mt19937 random(7);
#ifdef _WIN32
  // Windows' word sort weighs a hyphen below case, so "-_a" follows "_A"
  // ignoring case but precedes it with case (CollationComparisonTest).
  const std::string alphabet = "aAbBzZ_09\xC0\xE0\x8A\x9A";
#else
  const std::string alphabet = "aAbBzZ_-09\xC0\xE0\x8A\x9A";
#endif
  std::vector<std::string> keys;
  for (int i = 0; i < 2000; ++i) {
    std::string key(random() % 5, ' ');
    for (char& c : key) c = alphabet[random() % alphabet.size()];
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(),
            [](const std::string& a, const std::string& b) { return CompareKeys(a, b, true) < 0; });
  for (size_t i = 1; i < keys.size(); ++i) {
    ASSERT_LE(CompareKeys(keys[i - 1], keys[i], false), 0) << keys[i - 1] << " / " << keys[i];
    ASSERT_LE(CompareKeys(keys[i - 1], keys[i], true), 0);
  }
}

}  // namespace
