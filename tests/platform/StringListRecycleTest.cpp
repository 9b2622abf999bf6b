#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/StringList.h"

namespace {

using Lines = std::vector<std::string>;

void Refill(platform::StringList& list, const Lines& lines) {
  list.Recycle();
  for (const auto& line : lines) list.Append(line);
}

// A list refilled again and again holds exactly the last lines given: no
// line of an earlier filling shows through the storage it kept.
TEST(StringListRecycle, ARefilledListHoldsOnlyTheNewLines) {
  const std::string longLine(300, 'x');
  const std::vector<Lines> fillings = {
      {"first", longLine, "", "a line longer than the small-string buffer of the library"},
      {"one"},
      {},
      {longLine, longLine + "y", "z", "", "", "w"},
      {"", ""},
      {"after " + longLine},
  };
  platform::StringList list;
  for (const Lines& lines : fillings) {
    Refill(list, lines);
    EXPECT_EQ(list.Lines(), lines);
    EXPECT_EQ(list.Text().size(), list.TextLength());
  }
}

TEST(StringListRecycle, AddAndClearStillWorkAroundIt) {
  platform::StringList list;
  list.Append("kept");
  list.Recycle();
  list.Add("added");
  list.Append("appended");
  EXPECT_EQ(list.Lines(), (Lines{"added", "appended"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Append("again");
  EXPECT_EQ(list.Lines(), Lines{"again"});
}

}  // namespace
