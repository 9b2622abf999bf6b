// The list of converted mailboxes as one run keeps it: earlier entries stay
// where they stand, and the file is written only when the list changed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mail/MailboxList.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/OsFile.h"
#include "platform/StringList.h"
#include "support/FaultInjectionEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(MailboxList, UpdatesInPlaceAddsAtTheEndAndWritesOnlyAChange) {
  TempFolder temp;
  const std::string path = temp / "Mailboxes.txt";
  const auto summary = [](std::vector<std::string> lines) {
    platform::StringList list;
    for (auto& line : lines) list.Add(std::move(line));
    return list;
  };
  struct Case {
    const char* what;
    std::string before;  // the file; "-" for none
    std::vector<std::string> put;
    std::string after;
  };
  const Case cases[] = {
      {"no file: an empty one is written", "-", {}, ""},
      {"a new mailbox goes at the end",
       "A\r\n1\r\n2\r\n",
       {"B", "0", "3"},
       "A\r\n1\r\n2\r\nB\r\n0\r\n3\r\n"},
      {"a listed one takes the new counts where it stands",
       "A\r\n1\r\n2\r\nB\r\n0\r\n3\r\n",
       {"A", "4", "5"},
       "A\r\n4\r\n5\r\nB\r\n0\r\n3\r\n"},
      {"lines past the last whole entry are dropped", "A\n1\n2\nstray\n", {}, "A\r\n1\r\n2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DeleteFile(path);
    if (c.before != "-") WriteFile(path, c.before);
    mail::MailboxList list(path);
    list.Put(summary(c.put));
    list.Save();
    EXPECT_EQ(ReadFile(path), c.after);
  }
  // A list that says what the file says leaves the file itself in place: a
  // handle opened before the save still has the file the name gives after it.
  WriteFile(path, "A\r\n1\r\n2\r\n");
  platform::OsFile before;
  int64_t size = 0;
  ASSERT_EQ(before.OpenRegular(path, size), 0);
  mail::MailboxList same(path);
  same.Put(summary({"A", "1", "2"}));
  same.Save();
  EXPECT_TRUE(before.IsFileAt(path));
  same.Put(summary({"A", "1", "3"}));
  same.Save();
  EXPECT_FALSE(before.IsFileAt(path));
  before.Close();
  EXPECT_EQ(ReadFile(path), "A\r\n1\r\n3\r\n");
}

// A list that cannot be read is not replaced by a shorter one: the run ends
// with the error before it writes anything, and never waits on the file or
// reads a huge one whole.
TEST(MailboxList, AListThatCannotBeReadIsAnErrorNotAnEmptyList) {
  TempFolder temp;
  const std::string path = temp / "Mailboxes.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", [&] { testing_support::MakeFolders(path); }},
      {"far larger than any list",
       [&] {
         WriteFile(path, "A\r\n1\r\n2\r\n");
         std::filesystem::resize_file(path, 1ull << 33);  // sparse: nothing is written
       }},
#ifndef _WIN32
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path);
    c.make();
    EXPECT_THROW(mail::MailboxList list(path), platform::Exception);
  }
}

// The list is read and written through the Env it is given. One the system
// will not let be read (as no permission stops root) ends the run before
// anything is written; a save the disk has no room for raises and leaves
// the list that was there.
TEST(MailboxList, GoesThroughItsEnv) {
  TempFolder temp;
  const std::string path = temp / "Mailboxes.txt";
  const std::string before = "A\r\n1\r\n2\r\n";
  WriteFile(path, before);
  testing_support::FaultInjectionEnv unreadable;
  unreadable.Refuse(path, testing_support::FaultInjectionEnv::Refused::Reading);
  EXPECT_THROW(mail::MailboxList list(path, unreadable), platform::EFOpenError);

  testing_support::FaultInjectionEnv full;
  mail::MailboxList list(path, full);
  platform::StringList summary;
  for (const char* line : {"B", "0", "3"}) summary.Add(line);
  list.Put(summary);
  full.FillDisk();
  EXPECT_THROW(list.Save(), platform::EFCreateError);
  EXPECT_TRUE(full.FaultFired());
  EXPECT_EQ(ReadFile(path), before);
  EXPECT_EQ(testing_support::ListTree(temp.Path()), "Mailboxes.txt\n");
}

}  // namespace
