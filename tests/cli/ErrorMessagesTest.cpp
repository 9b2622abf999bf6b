// Errors that say what they are about and why: a damaged message by its
// mailbox, position and key, and a destination name taken by a link to
// nothing, each from the run and, where it can know, from --check.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::RunProgram;
using testing_support::TempFolder;

class ErrorMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 5;
    options.mailboxes = 1;
    sample::WriteInstallation(source_, options);
  }
  TempFolder temp_;
  std::string source_ = temp_ / "src";
  std::string inbox_ = source_ + NativePath("/Mail/Inbox.trm");
};

TEST_F(ErrorMessagesTest, ADamagedMessageIsNamedByItsMailboxPositionAndKey) {
  {
    qdb::TQDB mailbox;
    mailbox.SetFileName(inbox_);
    mailbox.SetItemIndex(mailbox.IndexOfKey("2"));
    mailbox.Delete();
    platform::MemoryStream item;
    item.WriteBuffer("too\r\nshort\r\n", 12);
    mailbox.AddItem(item, "2");
    mailbox.SetFileName("");
  }
  const std::string failure = "List index out of bounds (2) in message 3 (key \"2\")";
  // The mailbox goes on without it, and the run and its check say so.
  const auto check = RunProgram(CliProgram(), {"--check", source_, temp_ / "out"});
  EXPECT_EQ(check.exitStatus, 1);
  EXPECT_NE(check.out.find("    " + failure +
                           ": the message could not be read, a run would go on without it\n"),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("Mailboxes failed: 0"), std::string::npos) << check.out;
  const auto run = RunProgram(CliProgram(), {source_, temp_ / "out"});
  EXPECT_EQ(run.exitStatus, 1);
  const std::string said =
      inbox_ + ": " + failure + ": the message could not be read and was not converted\n";
  EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Mailboxes converted: 1 (4 messages)"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("has occured in ConvertMailbox"), std::string::npos) << run.err;
}

#ifndef _WIN32
TEST_F(ErrorMessagesTest, ADestinationLinkToNothingIsCalledSo) {
  const std::string dest = temp_ / "out";
  const std::string linked = dest + "/Mail/Work/Inbox.kmx";
  testing_support::MakeFolders(dest + "/Mail/Work");
  ASSERT_EQ(::symlink((temp_ / "gone/Inbox.kmx").c_str(), linked.c_str()), 0);
  const auto run = RunProgram(CliProgram(), {"--quiet", source_, dest});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("The file " + linked + " is a link to a file that does not exist"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find("in use"), std::string::npos) << run.err;
  EXPECT_TRUE(platform::IsDanglingLink(linked));  // left as it was
}
#endif

}  // namespace
