// Files deeper than PATH_MAX: found, listed, identified and read through
// folder-relative calls, and never created there.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>

#include "platform/Files.h"
#include "platform/FolderIdentity.h"
#include "platform/OsFile.h"
#include "support/TempFolder.h"

namespace {

#ifndef _WIN32
TEST(LongPaths, AFileBeyondPathMaxIsReadButNotCreated) {
  testing_support::TempFolder temp;
  const std::string name(200, 'f');
  std::string deep = temp.Path();
  int folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 25; ++level) {  // 25 * 201 characters: beyond 4096
    ASSERT_EQ(::mkdirat(folder, name.c_str(), 0755), 0);
    const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = next;
    deep += name + "/";
  }
  const int file = ::openat(folder, "item.txt", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(file, "deep", 4), 4);
  ::close(file);
  ::close(folder);
  ASSERT_GT(deep.size(), 4096u);

  EXPECT_TRUE(platform::FolderExists(deep));
  EXPECT_TRUE(platform::FileExists(deep + "item.txt"));
  EXPECT_FALSE(platform::FileExists(deep + "other.txt"));
  EXPECT_TRUE(platform::IdentifyFolder(deep).has_value());
  EXPECT_NE(platform::IdentifyFolder(deep), platform::IdentifyFolder(deep + ".."));
  const auto entries = platform::ListFolder(deep);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "item.txt");
  EXPECT_EQ(entries[0].kind, platform::EntryKind::File);

  platform::OsFile read;
  ASSERT_EQ(read.Open(deep + "item.txt", platform::OpenMode::ReadOnly), 0);
  char bytes[8] = {};
  EXPECT_EQ(read.Read(bytes, sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), "deep");
  int64_t size = 0;
  platform::OsFile regular;
  EXPECT_EQ(regular.OpenRegular(deep + "item.txt", size), 0);
  EXPECT_EQ(size, 4);
  // A path beyond what the system takes in one call reads only.
  platform::OsFile written;
  EXPECT_NE(written.Open(deep + "new.txt", platform::OpenMode::CreateTruncate), 0);
  EXPECT_FALSE(platform::FileExists(deep + "new.txt"));
  // A missing folder on the way is the system's reason, not a crash.
  platform::OsFile missing;
  EXPECT_EQ(missing.Open(deep + "gone/item.txt", platform::OpenMode::ReadOnly), -ENOENT);
}
#endif

}  // namespace
