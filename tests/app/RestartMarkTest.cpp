// The mark a restart leaves until its end names its source; anything else
// under the mark's name is no mark.
#include <gtest/gtest.h>

#include <string>

#include "app/run/RestartMark.h"
#include "platform/Files.h"
#include "support/FaultInjectionEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(RestartMark, NamesItsSourceHoweverSpelledAndNothingElse) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src");
  testing_support::MakeFolders(temp / "other");
  testing_support::MakeFolders(temp / "dest");
  const std::string dest = temp / NativePath("dest/");
  const std::string mark = dest + app::kRestartMarkName;
  EXPECT_FALSE(app::RestartMarked(dest, temp / "src"));
  ASSERT_TRUE(app::MarkRestart(dest, temp / "src"));
  EXPECT_TRUE(app::RestartMarked(dest, temp / "src"));
  EXPECT_TRUE(app::RestartMarked(dest, temp / NativePath("other/../src/")));
  EXPECT_FALSE(app::RestartMarked(dest, temp / "other"));
  app::ClearRestartMark(dest);
  EXPECT_FALSE(platform::FileExists(mark));
  EXPECT_FALSE(app::RestartMarked(dest, temp / "src"));

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no line end", temp / "src"},
      {"an empty first line", "\r\n" + temp / "src" + "\r\n"},
      {"far too long", temp / "src" + "\r\n" + std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(mark, c.bytes);
    EXPECT_FALSE(app::RestartMarked(dest, temp / "src"));
  }
  platform::DeleteFile(mark);
  // A folder under the mark's name is no mark either.
  testing_support::MakeFolders(mark);
  EXPECT_FALSE(app::RestartMarked(dest, temp / "src"));
}

// The mark is read and written through the Env it is given: a mark the
// system will not let be read is none, and one the disk has no room for is
// not written, and is said not to be.
TEST(RestartMark, GoesThroughItsEnv) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "dest");
  const std::string dest = temp / NativePath("dest/");
  const std::string mark = dest + app::kRestartMarkName;
  ASSERT_TRUE(app::MarkRestart(dest, temp / "src"));
  testing_support::FaultInjectionEnv unreadable;
  unreadable.Refuse(mark, testing_support::FaultInjectionEnv::Refused::Reading);
  EXPECT_FALSE(app::RestartMarked(dest, temp / "src", unreadable));
  EXPECT_TRUE(app::RestartMarked(dest, temp / "src"));

  app::ClearRestartMark(dest);
  testing_support::FaultInjectionEnv full;
  full.FillDisk();
  EXPECT_FALSE(app::MarkRestart(dest, temp / "src", full));
  EXPECT_TRUE(full.FaultFired());
  EXPECT_EQ(testing_support::ListTree(dest), "");
}

}  // namespace
