#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(Files, CreatingAtomicallyNeverReplacesAFileThatAppearedFirst) {
  TempFolder temp;
  EXPECT_EQ(platform::CreateFileAtomically(temp / "new", "fresh"), 0);
  EXPECT_EQ(ReadFile(temp / "new"), "fresh");
  // The refusal is compared by kind, not by number, because error numbers differ between systems.
  const int error = platform::CreateFileAtomically(temp / "new", "other");
  EXPECT_EQ(platform::ClassifyOsError(error), platform::OsErrorKind::AlreadyExists);
  EXPECT_EQ(ReadFile(temp / "new"), "fresh");
  size_t files = 0;
  for (const auto& entry : platform::ListFolder(temp.Path())) files += entry.name == "new" ? 0 : 1;
  EXPECT_EQ(files, 0u) << "no sibling left behind";
}

#ifndef _WIN32  // POSIX paths and links; Windows has its own in WindowsFilesTest.cpp
TEST(Files, ListFolderTellsFilesFromFoldersAndLinks) {
  TempFolder temp;
  WriteFile(temp / "a.txt", "a");
  ASSERT_TRUE(platform::CreateFolder(temp / "sub"));
  EXPECT_FALSE(platform::CreateFolder(temp / "sub"));  // exists already
  EXPECT_FALSE(platform::CreateFolder(temp / "x/y"));  // parent missing
  ASSERT_EQ(::symlink((temp / "sub").c_str(), (temp / "link").c_str()), 0);
  auto entries = platform::ListFolder(temp.Path());
  // Folder entries come in no dependable order; sorted by name they are a.txt, link, sub, which
  // the indexes below rely on.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_EQ(entries[0].kind, platform::EntryKind::File);
  EXPECT_EQ(entries[1].name, "link");
  // The kind is that of the link's target, so only isLink tells a linked folder from a real one.
  EXPECT_EQ(entries[1].kind, platform::EntryKind::Folder);
  EXPECT_TRUE(entries[1].isLink);
  EXPECT_EQ(entries[2].kind, platform::EntryKind::Folder);
  EXPECT_FALSE(entries[2].isLink);
  // A missing folder lists like an empty one, so the list alone cannot tell them apart.
  EXPECT_TRUE(platform::ListFolder(temp / "missing").empty());
}
#endif

TEST(Files, CopyReplacesTheTargetAndLeavesNoWorkingFile) {
  TempFolder temp;
  WriteFile(temp / "from", "new contents");
  WriteFile(temp / "to", "old");
  EXPECT_EQ(platform::CopyFileReplacing(temp / "from", temp / "to"), 0);
  EXPECT_EQ(ReadFile(temp / "to"), "new contents");
  EXPECT_EQ(platform::ClassifyOsError(platform::CopyFileReplacing(temp / "missing", temp / "to")),
            platform::OsErrorKind::NotFound);
  EXPECT_NE(platform::CopyFileReplacing(temp / "from", temp / "no/such/folder"), 0);
  EXPECT_EQ(ReadFile(temp / "to"), "new contents");
  EXPECT_EQ(testing_support::ListTree(temp.Path()), "from\nto\n");
}

#ifndef _WIN32  // POSIX paths and links; Windows has its own in WindowsFilesTest.cpp
TEST(Files, ExpandFileNameResolvesDotsAsText) {
  EXPECT_EQ(platform::ExpandFileName("/a/b/../c/./d"), "/a/c/d");
  EXPECT_EQ(platform::ExpandFileName("/a/b/"), "/a/b/");
  EXPECT_EQ(platform::ExpandFileName("/../.."), "/");
  char* cwd = ::getcwd(nullptr, 0);
  const std::string here = cwd;
  free(cwd);
  EXPECT_EQ(platform::ExpandFileName("not/yet/there"), here + "/not/yet/there");
}
#endif

TEST(Files, PathPartsSplitAtTheLastSeparator) {
  // The folder part keeps its separator, so joining both parts gives the path back.
  EXPECT_EQ(platform::ExtractFilePath("/a/b/c.trm"), "/a/b/");
  EXPECT_EQ(platform::ExtractFileName("/a/b/c.trm"), "c.trm");
  EXPECT_EQ(platform::ExtractFilePath("c.trm"), "");
  EXPECT_EQ(platform::ExtractFileName("c.trm"), "c.trm");
}

}  // namespace

#ifndef _WIN32  // POSIX permission bits
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The mask drops the file type and keeps the permission, set-id and sticky bits.
  return info.st_mode & 07777;
}

TEST(Files, ReplacedFilesKeepTheirPermissionsAndNewOnesFollowTheUmask) {
  TempFolder temp;
  const mode_t oldMask = ::umask(022);
  EXPECT_EQ(platform::WriteFileAtomically(temp / "new.ini", "x"), 0);
  EXPECT_EQ(ModeOf(temp / "new.ini"), 0644u);
  WriteFile(temp / "kept.ini", "old");
  ::chmod((temp / "kept.ini").c_str(), 0640);
  EXPECT_EQ(platform::WriteFileAtomically(temp / "kept.ini", "new"), 0);
  EXPECT_EQ(ModeOf(temp / "kept.ini"), 0640u);
  WriteFile(temp / "from", "copied");
  EXPECT_EQ(platform::CopyFileReplacing(temp / "from", temp / "copy"), 0);
  EXPECT_EQ(ModeOf(temp / "copy"), 0644u);
  ::umask(oldMask);
}

// A file made or replaced under a limit, narrowed by the files its contents
// come from, is readable by no more users than the most private of them.
TEST(Files, ALimitNarrowedByEachContributingFileBoundsNewAndReplacedFiles) {
  struct Case {
    const char* name;
    mode_t source;
    mode_t taken;     // the mode of a second file whose contents go in
    mode_t existing;  // 0: no file there before
    mode_t expected;
  };
  const Case cases[] = {
      {"new, open source, private file taken", 0644, 0600, 0, 0600},
      {"new, group source, other-readable file taken", 0640, 0644, 0, 0640},
      {"new, sources that share only the owner's bits", 0640, 0604, 0, 0600},
      {"replaced, wider than the limit", 0644, 0600, 0666, 0600},
      {"replaced, narrower than the limit", 0644, 0644, 0600, 0600},
  };
  const mode_t oldMask = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    WriteFile(temp / "source", "s");
    ::chmod((temp / "source").c_str(), c.source);
    WriteFile(temp / "taken", "t");
    ::chmod((temp / "taken").c_str(), c.taken);
    if (c.existing != 0) {
      WriteFile(temp / "made", "old");
      ::chmod((temp / "made").c_str(), c.existing);
    }
    {
      const platform::NewFilePermissionLimit limit(temp / "source");
      platform::NarrowNewFilePermissions(platform::PermissionBitsOf(temp / "taken"));
      EXPECT_EQ(platform::WriteFileAtomically(temp / "made", "new"), 0);
    }
    EXPECT_EQ(ModeOf(temp / "made"), c.expected);
    // The narrowing ended with its limit.
    EXPECT_EQ(platform::NewFilePermissionMask(), 07777u);
  }
  // Without a living limit a narrowing would never end, and is not made.
  platform::NarrowNewFilePermissions(0600);
  EXPECT_EQ(platform::NewFilePermissionMask(), 07777u);
  ::umask(oldMask);
}

}  // namespace
#endif
