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

// The Windows word sort for English (United States). Every build checks the
// portable collation against it, and CompareKeys too: that is the system's
// comparison on Windows, so the same table holds the two builds to one order.
TEST(Collation, KeysOrderAsTheWindowsWordSort) {
  const Case cases[] = {
      {"", "", 0, 0},
      {"", "a", -1, -1},
      {"a", "ab", -1, -1},  // a prefix first
      // Case weighs less than any other difference; the first one decides.
      {"abc", "ABC", 0, -1},
      {"Abc", "aBc", 0, 1},
      {"ab", "AC", -1, -1},
      {"Zebra", "apple", 1, 1},
      // Digits compare as text, after symbols and before letters.
      {"10", "9", -1, -1},
      {"9", "a", -1, -1},
      {"a1", "aa", -1, -1},
      {"_", "0", -1, -1},
      // The underscore is a symbol: before letters and digits, after a space.
      {"_a", "a", -1, -1},
      {"a_b", "ab", -1, -1},
      {" ", "_", -1, -1},
      {"~", "a", -1, -1},
      // A hyphen or an apostrophe is passed over until all else ties, then
      // weighs by where it stands, an earlier one later.
      {"ab", "a-b", -1, -1},
      {"a-c", "ab", 1, 1},
      {"co-op", "coop", 1, 1},
      {"1-0", "10", 1, 1},
      {"1-0", "9", -1, -1},
      {"it's", "its", 1, 1},
      {"it's", "itself", -1, -1},
      {"a_b", "a-b", -1, -1},
      {"a'b", "a-b", -1, -1},
      {"a-b", "-ab", -1, -1},
      {"a-", "a--", -1, -1},
      {"", "-", -1, -1},
      {"-", " ", -1, -1},
      {"'", "-", -1, -1},
      {"a-B", "Ab", 1, -1},      // case outweighs the hyphen
      {"\x96", "\x97", -1, -1},  // en dash and em dash are passed over likewise
      {"a\x96z", "ab", 1, 1},
      {"a\xADz", "az", 0, 0},  // a soft hyphen weighs nothing
      // An accented letter sorts with its base letter, after it.
      {"e", "\xE9", -1, -1},
      {"\xE9", "E", 1, 1},
      {"\xE9", "f", -1, -1},
      {"\xC9", "\xE9", 0, 1},
      {"\xE9"
       "a",
       "eb", -1, -1},
      {"e\xE9",
       "\xE9"
       "e",
       -1, -1},
      {"r\xE9sum\xE9", "resume", 1, 1},
      {"\xFF", "z", -1, -1},
      {"\x8A", "\x9A", 0, 1},
      {"\x9F", "\xFF", 0, 1},
      // Ligatures and sharp s equal their letters.
      {"\xDF", "ss", 0, 0},
      {"\xC6", "AE", 0, 0},
      {"\xE6", "AE", 0, -1},
      {"\x9C", "oe", 0, 0},
      // Other high bytes: symbols among the symbols, ordinals and
      // superscripts after their letter or digit even when case is ignored.
      {"\x80", "a", -1, -1},
      {"\x80", "$", 1, 1},
      {"\xD7", "\xF7", -1, -1},
      {"\xAA", "a", 1, 1},
      {"\xB2", "2", 1, 1},
      {"\xA0", "!", -1, -1},
      {"\x01", "", 1, 1},  // control characters are passed over as hyphens are
      {"a\x01", "a-", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    for (const bool caseSensitive : {false, true}) {
      const int expected = caseSensitive ? c.withCase : c.ignoringCase;
      EXPECT_EQ(Sign(platform::PortableCompareKeys(c.a, c.b, caseSensitive)), expected)
          << "portable, case " << caseSensitive;
      EXPECT_EQ(Sign(platform::PortableCompareKeys(c.b, c.a, caseSensitive)), -expected)
          << "portable, case " << caseSensitive;
      EXPECT_EQ(Sign(CompareKeys(c.a, c.b, caseSensitive)), expected)
          << "this build, case " << caseSensitive;
      EXPECT_EQ(Sign(CompareKeys(c.b, c.a, caseSensitive)), -expected)
          << "this build, case " << caseSensitive;
    }
  }
}

// Sorted with case, keys are also in order ignoring case, as long as they
// hold none of the characters passed over at first (hyphens, apostrophes,
// control characters): those weigh less than a difference of case.
TEST(Collation, CaseSensitiveOrderIsAlsoInOrderIgnoringCase) {
  std::mt19937 random(7);
  const std::string alphabet = "aAbBzZ_09 \xC0\xE0\x8A\x9A\xDF\xC6\xE6\xAA\xB2";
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

// Keys that differ only in the case of letters are equal ignoring case.
TEST(Collation, CaseOnlyDifferencesAreEqualIgnoringCase) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string key = std::string("x") + static_cast<char>(byte) + "-y";
    std::string folded = key;
    for (char& c : folded) c = static_cast<char>(platform::FoldCase(static_cast<unsigned char>(c)));
    EXPECT_EQ(CompareKeys(key, folded, false), 0) << byte;
    EXPECT_EQ(platform::PortableCompareKeys(key, folded, false), 0) << byte;
  }
}

}  // namespace
