// Windows only: the program's texts in the code pages of consoles.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/CodePageText.h"

namespace {

TEST(CodePageText, CharactersACodePageLacksBecomeQuestionMarks) {
  struct Case {
    const char* text;
    unsigned codePage;
    const char* expected;
  };
  const Case cases[] = {
      {"\xC4rchiv Eing\xE4nge \xFC\xDF", 850, "\x8Erchiv Eing\x84nge \x81\xE1"},
      {"\xC4rchiv Eing\xE4nge \xFC\xDF", 437, "\x8Erchiv Eing\x84nge \x81\xE1"},
      // Nothing the code page would show as a look-alike instead.
      {"\x80 \x8C \x93x\x94 \x84 \x85", 850, "? ? ?x? ? ?"},
      {"\x80 \x9C \x96", 437, "? ? ?"},
      {"\x80 \xFC", 65001, "\xE2\x82\xAC \xC3\xBC"},
      // The program's own code page is written as it is, bytes it leaves undefined too.
      {"\x80 \x81 \xFC", 1252, "\x80 \x81 \xFC"},
      {"", 850, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.codePage));
    EXPECT_EQ(platform::TextInCodePage(c.text, c.codePage), c.expected);
  }
}

TEST(CodePageText, WideTextOfEveryByte) {
  EXPECT_EQ(platform::WideFromAnsi("Gr\xFC\xDF"
                                   "e\x80"),
            L"Gr\u00FC\u00DFe\u20AC");
  EXPECT_EQ(platform::WideFromAnsi(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
  EXPECT_EQ(platform::WideFromAnsi(""), L"");
}

}  // namespace

#endif  // _WIN32
