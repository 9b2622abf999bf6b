/*
 * Covers how a StringList cuts a text into lines, joins them again and guards its index. Splitting
 * accepts \r\n, \r or \n, but joining writes \r\n, so a text with other line ends does not come
 * back unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/StringList.h"

namespace {

TEST(StringList, SplitsOnEveryLineEndAndStopsAtZero) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line end closes a line rather than opening one, so "a\r\n" is one line. "\n\r" is two line
  // ends, not a pair, which yields an extra empty line.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r", {"a", ""}},
      {std::string("a\r\nb\0c\r\nd", 10), {"a", "b"}},
  };
  for (const Case& c : cases) {
    platform::StringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines) << testing::PrintToString(c.text);
  }
}

TEST(StringList, JoinsEveryLineWithCrLf) {
  platform::StringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("one");
  list.Add("");
  list.Add("three");
  // The last line gets its \r\n too.
  EXPECT_EQ(list.Text(), "one\r\n\r\nthree\r\n");
}

TEST(StringList, ReadingAMissingLineNamesItsIndex) {
  platform::StringList list;
  list.SetText("a\r\nb\r\n");
  EXPECT_EQ(list[1], "b");
  try {
    (void)list[2];
    FAIL() << "no error";
  } catch (const platform::EStringListError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (2)");
  }
  // Negative indexes are refused as well.
  EXPECT_THROW((void)list[-1], platform::EStringListError);
}

}  // namespace
