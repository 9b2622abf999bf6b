/*
 * Checks the two scans that find where a group of CR LF lines ends, first on a table of texts with
 * known answers, then on random texts. Each scan takes a text, the offset where the group starts
 * and a separator. It gives the offset of the separator line, the size of the text if no such line
 * comes, or nothing if a line before that point is malformed. For the random texts a plain line by
 * line reader supplies the expected answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "mail/CrLfLines.h"

namespace {

using namespace std::string_literals;
using mail::FindCrLfLinesEnd;
using mail::detail::FindCrLfLinesEndBytewise;

// One text with the offset to start from and the offset both scans must give; nullopt means the
// group is malformed.
struct Case {
  const char* name;
  std::string text;
  size_t from;
  std::optional<size_t> end;
};

TEST(CrLfLines, FindsTheSeparatorLineOfAGroupOfCrLfLines) {
  const std::string longLine(40, 'x');
  const std::vector<Case> cases = {
      {"empty group before the separator", "S\r\nS\r\n", 3, 3},
      {"separator after lines", "S\r\na\r\nbc\r\nS\r\nd\r\n", 3, 10},
      {"no separator: the group runs to the end", "S\r\na\r\nb\r\n", 3, 9},
      {"nothing after the start", "S\r\n", 3, 3},
      {"separator at the end without a line end", "S\r\na\r\nS", 3, 6},
      {"separator ended by a lone LF", "S\r\na\r\nS\nb", 3, 6},
      {"a separator inside a line is text", "S\r\naS\r\nSa\r\nS\r\n", 3, 11},
      {"long lines across blocks", "S\r\n" + longLine + "\r\n" + longLine + "\r\nS\r\n", 3, 87},
      {"CR LF split between two blocks", "S\r\n" + std::string(12, 'x') + "\r\nS\r\n", 3, 17},
      {"last line without its line end", "S\r\na\r\nb", 3, std::nullopt},
      {"a lone LF", "S\r\na\nb\r\nS\r\n", 3, std::nullopt},
      {"a lone CR", "S\r\na\rb\r\nS\r\n", 3, std::nullopt},
      {"LF CR", "S\r\na\n\rb\r\nS\r\n", 3, std::nullopt},
      {"a CR at the very end", "S\r\na\r\nb\r", 3, std::nullopt},
      {"a zero byte", "S\r\na\0\r\nS\r\n"s, 3, std::nullopt},
      {"a zero byte in a long line", "S\r\n" + longLine + "\0"s + longLine + "\r\n", 3,
       std::nullopt},
      {"a zero byte after the separator line", "S\r\na\r\nS\r\n\0"s, 3, 6},
      {"a lone CR in a long line", "S\r\n" + longLine + "\r" + longLine + "\r\n", 3, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindCrLfLinesEnd(c.text, c.from, "S"), c.end);
    EXPECT_EQ(FindCrLfLinesEndBytewise(c.text, c.from, "S"), c.end);
  }
  // An empty separator is left to the line by line reading.
  EXPECT_EQ(FindCrLfLinesEnd("\r\na\r\n\r\n", 2, ""), std::nullopt);
}

// The definition, line by line.
std::optional<size_t> ReadLineByLine(std::string_view text, size_t from,
                                     std::string_view separator) {
  size_t at = from;
  while (at < text.size()) {
    // Without a further CR or LF the search gives npos, and min turns that into the end of the
    // text.
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    // Tested before the line end is looked at, so a separator counts even when a lone LF or the
    // end of the text follows it.
    if (text.substr(at, end - at) == separator) return at;
    if (text.substr(at, end - at).find('\0') != std::string_view::npos) return std::nullopt;
    // Also fails at the end of the text, where nothing is left to compare: a last line needs its
    // CR LF.
    if (text.compare(end, 2, "\r\n") != 0) return std::nullopt;
    at = end + 2;
  }
  return text.size();
}

// Both scans agree with the definition on random texts of every length, with
// line ends and separators at every offset of a block.
TEST(CrLfLines, BothScansAgreeWithALineByLineReading) {
  // CR LF is listed three times, so well-formed lines turn up often enough to reach a separator.
  const std::vector<std::string> pieces = {
      "\r\n", "\r\n", "\r\n", "ab", "x", "--sep", "--sep\r\n", "\r", "\n", "xxxxxxxxxxxxx", "\0"s};
  // The fixed seed gives the same texts on every run.
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string text = "--sep\r\n";
    const size_t count = random() % 30;
    for (size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    SCOPED_TRACE(::testing::PrintToString(text));
    // The scan starts at 7, just past the opening "--sep" and its CR LF (5 + 2 bytes).
    const auto expected = ReadLineByLine(text, 7, "--sep");
    ASSERT_EQ(FindCrLfLinesEnd(text, 7, "--sep"), expected);
    ASSERT_EQ(FindCrLfLinesEndBytewise(text, 7, "--sep"), expected);
  }
}

}  // namespace
