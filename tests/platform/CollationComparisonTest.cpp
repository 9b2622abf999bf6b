// Windows only: the system's key collation (CompareStringA for the user's
// default locale, English (United States) under the test script) against
// the portable collation the other builds use, which is computed from a
// table of the system's weights (scripts/generate-key-order-table.sh). They
// must agree on every pair: then each build reads the other's files in order.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/PortableCollation.h"

namespace {

int Sign(int value) {
  return (value > 0) - (value < 0);
}

// The system's answer itself, not CompareKeys, which would fall back on the
// portable collation if the call failed. 2 counts as a failure here.
int SystemCompare(const std::string& a, const std::string& b, bool caseSensitive) {
  const int result =
      ::CompareStringA(LOCALE_USER_DEFAULT, caseSensitive ? 0 : NORM_IGNORECASE, a.c_str(),
                       static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()));
  return result == 0 ? 2 : result - CSTR_EQUAL;
}

// Counts the pairs on which the two collations differ, showing the first few.
class Disagreements {
 public:
  void Check(const std::string& a, const std::string& b) {
    for (const bool caseSensitive : {false, true}) {
      const int system = SystemCompare(a, b, caseSensitive);
      const int portable = Sign(platform::PortableCompareKeys(a, b, caseSensitive));
      ++checked_;
      if (system == portable) continue;
      if (++count_ <= 20) {
        ADD_FAILURE() << Hex(a) << " vs " << Hex(b) << (caseSensitive ? " with" : " ignoring")
                      << " case: system " << system << ", portable " << portable;
      }
    }
  }
  ~Disagreements() {
    EXPECT_EQ(count_, 0) << "of " << checked_ << " comparisons";
    EXPECT_GT(checked_, 0);
  }

 private:
  static std::string Hex(const std::string& key) {
    std::string text = "\"";
    for (const unsigned char c : key) {
      char hex[8];
      std::snprintf(hex, sizeof hex, c >= 0x21 && c < 0x7F ? "%c" : "\\x%02X", c);
      text += hex;
    }
    return text + "\"";
  }

  long checked_ = 0;
  long count_ = 0;
};

TEST(CollationComparison, EveryPairOfSingleCharacters) {
  Disagreements disagreements;
  for (int a = 1; a < 256; ++a) {
    for (int b = 1; b < 256; ++b) {
      disagreements.Check(std::string(1, static_cast<char>(a)),
                          std::string(1, static_cast<char>(b)));
    }
  }
}

// Two-character keys built from the characters the word sort treats apart
// (passed over, expanded, weighing nothing) and letters of both cases, each
// against every other: the hyphen's place, case against hyphen, expansions
// against their letters.
TEST(CollationComparison, EveryPairOfShortWordsWithSpecialCharacters) {
  const std::string alphabet = "aAeE-'_ 1\x01\x96\x97\xAD\xE9\xC9\xDF\xC6\xE6\xAA\xB2\x80s";
  std::vector<std::string> keys = {""};
  for (const char x : alphabet) {
    keys.emplace_back(1, x);
    for (const char y : alphabet) keys.push_back(std::string{x, y});
  }
  Disagreements disagreements;
  for (const std::string& a : keys) {
    for (const std::string& b : keys) disagreements.Check(a, b);
  }
}

// Longer keys of any bytes, and keys differing from each other in one place.
TEST(CollationComparison, RandomKeys) {
  std::mt19937 random(27);
  const std::string frequent = "aAbB-'_ .0s\xE9\xDF";
  const auto randomKey = [&] {
    std::string key(random() % 9, ' ');
    for (char& c : key) {
      c = random() % 2 ? frequent[random() % frequent.size()]
                       : static_cast<char>(1 + random() % 255);
    }
    return key;
  };
  Disagreements disagreements;
  for (int i = 0; i < 40000; ++i) {
    const std::string a = randomKey();
    disagreements.Check(a, randomKey());
    if (a.empty()) continue;
    std::string b = a;
    b[random() % b.size()] = frequent[random() % frequent.size()];
    disagreements.Check(a, b);
  }
}

}  // namespace

#endif  // _WIN32
