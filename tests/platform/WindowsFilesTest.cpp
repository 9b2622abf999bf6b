// Windows only: paths with drive letters and backslashes, folder listings,
// the sharing modes of file handles, replacing a file that is held open, and
// the read-only attribute.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/FileAccess.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "platform/writeback/ReplacementLock.h"
#include "support/TempFolder.h"

namespace {

using platform::OpenMode;
using platform::OsErrorKind;
using platform::OsFile;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(WindowsFiles, PathsUseBackslashesAndDriveLetters) {
  EXPECT_EQ(platform::kPathDelimiter, '\\');
  EXPECT_EQ(platform::AddTrailingSlash("C:\\Old35"), "C:\\Old35\\");
  // The "." and ".." parts are resolved, while a trailing backslash, as in the next case,
  // survives.
  EXPECT_EQ(platform::ExpandFileName("C:\\a\\b\\..\\c\\.\\d"), "C:\\a\\c\\d");
  EXPECT_EQ(platform::ExpandFileName("C:\\a\\b\\"), "C:\\a\\b\\");
  const std::string here = std::filesystem::current_path().string();
  // The path does not have to exist to be expanded against the current folder.
  EXPECT_EQ(platform::ExpandFileName("not\\yet\\there"), here + "\\not\\yet\\there");
  EXPECT_EQ(platform::ExtractFilePath("C:\\a\\b.trm"), "C:\\a\\");
  // A drive's colon ends the folder part just as a backslash does.
  EXPECT_EQ(platform::ExtractFileName("C:b.trm"), "b.trm");
  const std::string temp = platform::SystemTempFolder();
  EXPECT_TRUE(platform::FolderExists(temp)) << temp;
  // The temporary folder comes without a trailing backslash, so a caller has to add one before
  // appending a name.
  EXPECT_NE(temp.back(), '\\');
}

TEST(WindowsFiles, ListFolderSeesHiddenAndReadOnlyEntries) {
  TempFolder temp;
  WriteFile(temp / "plain.txt", "a");
  WriteFile(temp / "locked.txt", "b");
  // On Windows, taking away the write permission sets the file's read-only attribute.
  std::filesystem::permissions(temp / "locked.txt", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  ASSERT_TRUE(platform::CreateFolder(temp / "sub"));
  EXPECT_FALSE(platform::CreateFolder(temp / "sub"));
  // Only the last folder of a path is created; "x" does not exist, so the call fails.
  EXPECT_FALSE(platform::CreateFolder(temp / "x\\y"));
  auto entries = platform::ListFolder(temp.Path());
  // Sorting by name frees the checks below from the order in which the system lists entries.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // Exactly three entries also means that "." and ".." are not reported.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "locked.txt");
  EXPECT_EQ(entries[0].kind, platform::EntryKind::File);
  EXPECT_EQ(entries[2].name, "sub");
  EXPECT_EQ(entries[2].kind, platform::EntryKind::Folder);
  EXPECT_TRUE(platform::ListFolder(temp / "missing").empty());
  EXPECT_TRUE(platform::IsFileReadOnly(temp / "locked.txt"));
  EXPECT_FALSE(platform::IsFileReadOnly(temp / "plain.txt"));
  // Windows refuses to delete a read-only file, so the attribute is taken off again.
  std::filesystem::permissions(temp / "locked.txt", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

TEST(WindowsFiles, HandlesThatWriteShareNothingAndReadersShareOnlyReading) {
  TempFolder temp;
  WriteFile(temp / "f", "data");
  {
    OsFile writer;
    // The inner block limits this handle's life: it must be closed before the reader below can
    // open the file.
    ASSERT_EQ(writer.Open(temp / "f", OpenMode::ReadWrite), 0);
    OsFile second;
    // A sharing conflict is classified as AccessDenied, the same kind as a refused permission.
    EXPECT_EQ(platform::ClassifyOsError(second.Open(temp / "f", OpenMode::ReadOnly)),
              OsErrorKind::AccessDenied);
  }
  OsFile reader;
  ASSERT_EQ(reader.Open(temp / "f", OpenMode::ReadOnly), 0);
  OsFile another;
  EXPECT_EQ(another.Open(temp / "f", OpenMode::ReadOnly), 0);
  OsFile writer;
  // Two readers may share the file, but their handles keep a writer out for as long as they are
  // open.
  EXPECT_EQ(platform::ClassifyOsError(writer.Open(temp / "f", OpenMode::ReadWrite)),
            OsErrorKind::AccessDenied);
}

TEST(WindowsFiles, LocksExcludeWritersButNotTheFileContents) {
  TempFolder temp;
  WriteFile(temp / "f", "contents");
  OsFile first;
  OsFile second;
  ASSERT_EQ(first.Open(temp / "f", OpenMode::ReadOnly), 0);
  ASSERT_EQ(second.Open(temp / "f", OpenMode::ReadOnly), 0);
  // Lock(false) takes a shared lock, which a second handle may hold as well; Lock(true) asks for
  // an exclusive one.
  ASSERT_EQ(first.Lock(false), 0);
  EXPECT_EQ(second.Lock(false), 0);
  // Closing drops the second handle's own shared lock, so the refusal below comes from the first
  // handle's lock alone.
  second.Close();
  ASSERT_EQ(second.Open(temp / "f", OpenMode::ReadOnly), 0);
  EXPECT_EQ(platform::ClassifyOsError(second.Lock(true)), OsErrorKind::AccessDenied);
  char bytes[8];
  EXPECT_EQ(second.Read(bytes, sizeof bytes), 8);  // the lock does not cover the contents
}

TEST(WindowsFiles, AFileHeldOpenForReadingCanBeReplaced) {
  // A database holds its file open from opening to closing and puts the
  // newly packed file in its place while it still holds it.
  TempFolder temp;
  WriteFile(temp / "mail.qdb", "old");
  WriteFile(temp / "packed", "new");
  OsFile held;
  ASSERT_EQ(held.Open(temp / "mail.qdb", OpenMode::ReadOnly), 0);
  ASSERT_EQ(held.Lock(true), 0);
  // The rename has to succeed while the target is both open and exclusively locked, so closing it
  // first would miss the point of the test.
  EXPECT_TRUE(platform::RenameFile(temp / "packed", temp / "mail.qdb"));
  held.Close();
  // Closing the old handle afterwards must not disturb the new file, which now owns the name.
  EXPECT_EQ(ReadFile(temp / "mail.qdb"), "new");
  EXPECT_FALSE(platform::FileExists(temp / "packed"));
}

TEST(WindowsFiles, CopyReplacesTheTargetAndKeepsItWhenTheSourceIsMissing) {
  TempFolder temp;
  WriteFile(temp / "from", "new contents");
  WriteFile(temp / "to", "old");
  EXPECT_EQ(platform::CopyFileReplacing(temp / "from", temp / "to"), 0);
  EXPECT_EQ(ReadFile(temp / "to"), "new contents");
  EXPECT_NE(platform::CopyFileReplacing(temp / "missing", temp / "to"), 0);
  EXPECT_EQ(ReadFile(temp / "to"), "new contents");
  EXPECT_EQ(testing_support::ListTree(temp.Path()), "from\nto\n");
}

TEST(WindowsFiles, AReplacementLockHoldsBackEverySpellingOfItsPathAndNoOtherPath) {
  // Another thread plays the other program: the lock is a named mutex, which
  // the thread that owns it could take again.
  using namespace std::chrono_literals;
  TempFolder temp;
  // The folder "sub" is made for the spelling that goes through it and back by "..".
  testing_support::MakeFolders(temp / "sub");
  const std::string held = temp / "mail.qdb";
  struct Case {
    std::string path;
    bool waits;
  };
  // Case and ".." must not matter, since they lead to the same file. A longer name that merely
  // begins with the held path is a different file and must not wait.
  const Case cases[] = {
      {held, true},
      {temp / "MAIL.QDB", true},
      {temp / "sub\\..\\mail.qdb", true},
      {temp / "other.qdb", false},
      {temp / "mail.qdb.~1", false},
  };
  for (const auto& c : cases) {
    std::atomic<bool> taken{false};
    // Declared outside the block so that the thread can outlive the lock and be joined after it.
    std::thread other;
    {
      const platform::ReplacementLock lock(held);
      other = std::thread([&] {
        const platform::ReplacementLock second(c.path);
        taken = true;
      });
      if (c.waits) {
        // A thread that must wait gives no signal, so it gets 200 ms in which it could wrongly
        // take the lock.
        std::this_thread::sleep_for(200ms);
      } else {
        // A thread that need not wait is polled for up to 1000 times 10 ms, about ten seconds,
        // which allows for a slow start without delaying the usual run.
        for (int waited = 0; waited < 1000 && !taken; ++waited) std::this_thread::sleep_for(10ms);
      }
      // Checked while the first lock is still held; after the block either kind of path could be
      // taken.
      EXPECT_EQ(taken.load(), !c.waits) << c.path;
    }
    // Joining inside the block would deadlock for the waiting cases, because the thread ends only
    // after the lock is let go.
    other.join();
    EXPECT_TRUE(taken) << c.path << " once the lock is let go";
  }
}

TEST(WindowsFiles, ACopyKeepsTheAttributesAndTimeOfItsOriginal) {
  namespace fs = std::filesystem;
  TempFolder temp;
  WriteFile(temp / "from", "contents");
  WriteFile(temp / "to", "old");
  const auto changed = fs::last_write_time(temp / "from") - std::chrono::hours(24 * 400);
  fs::last_write_time(temp / "from", changed);
  fs::permissions(temp / "from", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(platform::CopyFileReplacing(temp / "from", temp / "to"), 0);
  EXPECT_EQ(ReadFile(temp / "to"), "contents");
  EXPECT_TRUE(platform::IsFileReadOnly(temp / "to"));
  EXPECT_EQ(fs::last_write_time(temp / "to"), changed);
  EXPECT_EQ(testing_support::ListTree(temp.Path()), "from\nto\n");
  for (const char* name : {"from", "to"}) {
    fs::permissions(temp / name, fs::perms::owner_write, fs::perm_options::add);
  }
}

}  // namespace

#endif  // _WIN32
