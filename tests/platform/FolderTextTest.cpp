/*
 * Pins down three kinds of path text work: adding or removing a trailing slash, telling a full
 * path from a relative one, and replacing text. The slash tests build their paths from
 * kPathDelimiter, so they hold on either platform. The full-path table carries one expected answer
 * per platform, and the build picks which is checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "platform/FolderText.h"

namespace {

using platform::AddTrailingSlash;
using platform::RemoveTrailingSlash;
using platform::ReplaceAll;

TEST(FolderText, TrailingSlashAddsOrRemovesAtMostOne) {
  const std::string d(1, platform::kPathDelimiter);  // "/", or "\\" on Windows
  EXPECT_EQ(AddTrailingSlash(""), "");
  EXPECT_EQ(AddTrailingSlash(d + "old35"), d + "old35" + d);
  EXPECT_EQ(AddTrailingSlash(d + "old35" + d), d + "old35" + d);
  EXPECT_EQ(RemoveTrailingSlash(""), "");
  EXPECT_EQ(RemoveTrailingSlash(d + "old35" + d), d + "old35");
  // Only one delimiter goes per call, so a doubled one still leaves one behind.
  EXPECT_EQ(RemoveTrailingSlash(d + "old35" + d + d), d + "old35" + d);
  EXPECT_EQ(RemoveTrailingSlash(d + "old35"), d + "old35");
}

TEST(FolderText, AFullPathNamesOnePlaceWhateverTheCurrentFolder) {
  struct Case {
    const char* text;
    bool posix;
    bool windows;
  };
  // "C:TR36" and "\\TR36" still depend on the current folder or drive, so neither platform accepts
  // them.
  const Case cases[] = {
      {"/home/me/TR36", true, false}, {"/", true, false},
      {"H:\\TR36", false, true},      {"h:/TR36", false, true},
      {"C:\\", false, true},          {"\\\\server\\share", false, true},
      {"C:TR36", false, false},       {"\\TR36", false, false},
      {"TR36", false, false},         {"./TR36", false, false},
      {"~/TR36", false, false},       {"", false, false},
      {"   ", false, false},          {"1:\\TR36", false, false},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(platform::IsFullPath(c.text), c.windows) << c.text;
#else
    EXPECT_EQ(platform::IsFullPath(c.text), c.posix) << c.text;
#endif
  }
}

TEST(FolderText, ReplaceAllScansLeftToRightAndNeverRescansInsertedText) {
  EXPECT_EQ(ReplaceAll("$APPDIR/a/$APPDIR", "$APPDIR", "/x"), "/x/a//x");
  EXPECT_EQ(ReplaceAll("$appdir/a", "$APPDIR", "/x"), "$appdir/a");  // exact case
  EXPECT_EQ(ReplaceAll("$APPDIR", "$APPDIR", "/s/$APPDIR"), "/s/$APPDIR");
  // The first two letters become "a" and the scan moves on to the third, giving "aa"; rescanning
  // would give "a".
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("text", "", "x"), "text");
}

}  // namespace
