// Windows only: the system's key collation (CompareStringA for the user's
// default locale, English (United States) under the test script) against
// the portable table the other builds use. The two agree on keys of ASCII
// letters and digits. Where they differ:
//   - accented letters sort beside their base letter ("\xE9" before "f",
//     "\xFF" before "z"), not by their Windows-1252 code;
//   - punctuation sorts before digits and letters ("~" before "a");
//   - ligatures and sharp s equal their expansions ("\xDF" = "ss",
//     "\xC6" = "AE"), so such keys are duplicates of each other on Windows;
//   - a hyphen or an apostrophe weighs less than any letter ("a-b" after "ab"),
//     and less than a difference of case: "a-B" precedes "Ab" with case but
//     follows it ignoring case. Keys sorted with case are therefore in order
//     ignoring case only among keys without hyphens and apostrophes; the
//     database re-sorts an index that is out of order when it loads one.
// Both keep the two properties the database relies on for every other key.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Collation.h"
#include "platform/PortableCollation.h"

namespace {

using Compare = int (*)(std::string_view, std::string_view, bool);

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// Digits, letters of both cases, accented Windows-1252 letters and punctuation,
// alone and in short keys.
std::vector<std::string> KeyTable() {
  std::vector<std::string> keys = {"0",  "1",  "9",  "10", "a",  "A",  "b",  "B",  "z",  "Z",
                                   "ab", "Ab", "aB", "AB", "ac", "AC", "a1", "1a", "zz", "Zz"};
  for (const char* accented :
       {"\xC0", "\xE0", "\xC9", "\xE9", "\xD6", "\xF6", "\xDC", "\xFC", "\xC5", "\xE5", "\x8A",
        "\x9A", "\x9F", "\xFF", "\xDF", "\xD1", "\xF1", "\x8C", "\x9C"}) {
    keys.emplace_back(accented);
    keys.push_back(std::string("a") + accented);
    keys.push_back(std::string(accented) + "b");
  }
  for (const char* punctuation :
       {" ", "!", "#", "-", "'", ".", "_", "~", "[", "{", "@", "\xD7", "\xF7"}) {
    keys.emplace_back(punctuation);
    keys.push_back(std::string("a") + punctuation + "b");
  }
  return keys;
}

bool AlphanumericAscii(const std::string& key) {
  return std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The keys for which the system's order keeps case below every other
// difference (see the head of this file).
std::vector<std::string> WithoutHyphensAndApostrophes(std::vector<std::string> keys) {
  std::erase_if(
      keys, [](const std::string& key) { return key.find_first_of("-'") != std::string::npos; });
  return keys;
}

// Keys that differ only in case compare equal when case is ignored.
void ExpectCaseOnlyDifferencesAreEqual(Compare compare, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    std::string folded = key;
    for (char& c : folded)
      c = static_cast<char>(platform::PortableFoldCase(static_cast<unsigned char>(c)));
    EXPECT_EQ(compare(key, folded, false), 0) << key << " / " << folded;
  }
}

// Sorted with case, the keys are also in order ignoring case.
void ExpectCaseSensitiveOrderHoldsIgnoringCase(Compare compare, std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end(), [compare](const std::string& a, const std::string& b) {
    return compare(a, b, true) < 0;
  });
  for (size_t i = 1; i < keys.size(); ++i) {
    EXPECT_LE(compare(keys[i - 1], keys[i], false), 0) << keys[i - 1] << " / " << keys[i];
  }
}

TEST(CollationComparison, BothCollationsKeepThePropertiesTheDatabaseReliesOn) {
  const std::vector<std::string> keys = KeyTable();
  ExpectCaseOnlyDifferencesAreEqual(&platform::PortableCompareKeys, keys);
  ExpectCaseSensitiveOrderHoldsIgnoringCase(&platform::PortableCompareKeys, keys);
  ExpectCaseOnlyDifferencesAreEqual(&platform::CompareKeys, keys);
  ExpectCaseSensitiveOrderHoldsIgnoringCase(&platform::CompareKeys,
                                            WithoutHyphensAndApostrophes(keys));
}

struct Difference {
  const char* a;
  const char* b;
  int system[2];    // ignoring case, with case
  int portable[2];  // ignoring case, with case
};

TEST(CollationComparison, DocumentedDifferences) {
  const Difference differences[] = {
      {"\xFF", "z", {-1, -1}, {1, 1}},   // y diaeresis sorts with y
      {"\xE9", "f", {-1, -1}, {1, 1}},   // e acute sorts with e
      {"~", "a", {-1, -1}, {1, 1}},      // punctuation before letters
      {"\xDF", "ss", {0, 0}, {1, 1}},    // sharp s equals its expansion
      {"\xC6", "AE", {0, 0}, {1, 1}},    // so does the AE ligature
      {"a-b", "ab", {1, 1}, {-1, -1}},   // a hyphen weighs least
      {"a-B", "Ab", {1, -1}, {-1, -1}},  // ... less than case
  };
  for (const Difference& d : differences) {
    SCOPED_TRACE(std::string(d.a) + " vs " + d.b);
    for (const int withCase : {0, 1}) {
      EXPECT_EQ(Sign(platform::CompareKeys(d.a, d.b, withCase == 1)), d.system[withCase]);
      EXPECT_EQ(Sign(platform::PortableCompareKeys(d.a, d.b, withCase == 1)), d.portable[withCase]);
    }
  }
}

TEST(CollationComparison, AlphanumericAsciiKeysOrderAlike) {
  const std::vector<std::string> keys = KeyTable();
  int differing = 0;
  for (const std::string& a : keys) {
    for (const std::string& b : keys) {
      for (const bool caseSensitive : {false, true}) {
        const int system = Sign(platform::CompareKeys(a, b, caseSensitive));
        const int portable = Sign(platform::PortableCompareKeys(a, b, caseSensitive));
        if (system == portable) continue;
        ++differing;
        EXPECT_FALSE(AlphanumericAscii(a) && AlphanumericAscii(b)) << a << " / " << b;
      }
    }
  }
  // The table holds accents and punctuation, so the collations must differ somewhere.
  EXPECT_GT(differing, 0);
  std::cout << "[          ] " << differing << " ordered pairs of " << keys.size() * keys.size() * 2
            << " compare differently\n";
}

}  // namespace

#endif  // _WIN32
