#include "platform/ControlCharacters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/SystemText.h"

namespace {

using platform::EscapedControlCharacters;
using platform::TerminalText;

TEST(ControlCharacters, AreShownInCaretNotation) {
  struct Case {
    std::string text;
    std::string escaped;
    std::string withLineEnds;
  };
  const Case cases[] = {
      {"plain B\xFCro", "plain B\xFCro", "plain B\xFCro"},
      {"a\nb", "a^Jb", "a\nb"},
      {"a\r\nb\r", "a^M^Jb^M", "a\r\nb^M"},
      {"\x1B]0;title\x07", "^[]0;title^G", "^[]0;title^G"},
      {std::string("\0\x01\x1F\x7F\t", 5), "^@^A^_^?^I", "^@^A^_^?^I"},
      {"\x80\xA0~ ", "\x80\xA0~ ", "\x80\xA0~ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.escaped);
    EXPECT_EQ(platform::HoldsControlCharacter(c.text), c.text != c.escaped);
    EXPECT_EQ(EscapedControlCharacters(c.text), c.escaped);
    EXPECT_EQ(EscapedControlCharacters(c.text, true), c.withLineEnds);
  }
}

// What the terminal is given: the program's own line breaks, and no control
// character of any text, not even one that a kept system-name escape stands for.
TEST(ControlCharacters, NeverReachTheTerminalRaw) {
  EXPECT_EQ(TerminalText("Account \"x\x1B[2J\x07\"\r\nnext\nline\r"),
            "Account \"x^[[2J^G\"\r\nnext\nline^M");
#ifndef _WIN32
  // "¤1B" inside stands for the byte 0x1B of a system name.
  EXPECT_EQ(TerminalText("a\xA4"
                         "1Bb"),
            "a^[b");
  EXPECT_EQ(TerminalText("B\xFCro"), "B\xC3\xBCro");
#endif
}

}  // namespace
