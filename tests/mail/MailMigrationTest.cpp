#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "mail/MailMigration.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ListTree;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// The summary's three-line groups, sorted, since the walk follows the file system's order.
std::vector<std::string> SummaryGroups(const std::string& text) {
  platform::StringList lines;
  lines.SetText(text);
  std::vector<std::string> groups;
  // A group is path, unread count and message count. The loop needs three lines left, so an
  // incomplete group at the end is dropped and an empty text gives no groups.
  for (int i = 0; i + 2 < lines.Count(); i += 3) {
    groups.push_back(lines[i] + " " + lines[i + 1] + " " + lines[i + 2]);
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

class MailMigrationTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both paths keep their final separator, because the tests append file and folder names to
    // them directly.
    source_ = temp_ / NativePath("tr35/");
    dest_ = temp_ / NativePath("tr36/");
    testing_support::MakeFolders(source_);
    testing_support::MakeFolders(dest_ + "Mail");
    sample::WriteSettings(source_);
    sample::WriteShowcase(source_, "", "secret");
  }
  void Migrate() { mail::MigrateMail(source_, dest_, {false, source_ + "Mail/", {}, {}}, ui_); }

  TempFolder temp_;
  std::string source_;
  std::string dest_;
  testing_support::ScriptedUi ui_;
};

TEST_F(MailMigrationTest, WalksTheTreeIntoTheChosenAccount) {
  ui_.accountChoice = 1;  // "Home"
  ui_.givePassword = true;
  ui_.password = "secret";
  Migrate();
  EXPECT_EQ(ui_.accountsOffered, (std::vector<std::string>{"Work", "Home"}));
  EXPECT_EQ(ListTree(dest_),
            "Mail/Home/Damaged.kmx\n"
            "Mail/Home/Drafts.kmx\n"
            "Mail/Home/Inbox.kmx\n"
            "Mail/Home/Private.kmx\n"
            "Mail/Home/Projects.fld/Budget.2024.kmx\n"
            "Mail/Home/Projects.fld/Old.fld/Archive.kmx\n"
            "Mail/Home/Sent.kmx\n"
            "Mail/Home/Settings.ini\n"
            "Mail/Work/Settings.ini\n"
            "Mailboxes.txt\n");
  const std::string home = dest_ + NativePath("Mail/Home/");
  const std::vector<std::string> groups = SummaryGroups(ReadFile(dest_ + "Mailboxes.txt"));
  ASSERT_EQ(groups.size(), 7u);
  // The damaged mailbox's two messages are rescued and listed.
  EXPECT_EQ(groups[0].rfind(home + "Damaged.kmx ", 0), 0u);
  EXPECT_EQ(groups[0].substr(groups[0].size() - 2), " 2");
  EXPECT_EQ(groups[1].rfind(home + "Drafts.kmx 0 0", 0), 0u);
  EXPECT_EQ(groups[2].rfind(home + "Inbox.kmx ", 0), 0u);
  EXPECT_EQ(groups[2].substr(groups[2].size() - 2), " 5");
  EXPECT_EQ(groups[5]
                .substr(0, groups[5].rfind(' '))
                .rfind(home + NativePath("Projects.fld/Old.fld/Archive.kmx"), 0),
            0u);
  // Every line ends with CR LF.
  const std::string text = ReadFile(dest_ + "Mailboxes.txt");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // The damaged mailbox is reported with what was rescued, and the walk went on.
  ASSERT_EQ(ui_.Lines("message").size(), 1u);
  EXPECT_NE(ui_.Lines("message")[0].find("Damaged.trm is not a valid QDB file"), std::string::npos);
  EXPECT_NE(ui_.Lines("message")[0].find("Damaged.trm is damaged: 2 messages rescued, 0 could not "
                                         "be read"),
            std::string::npos)
      << ui_.Lines("message")[0];
  EXPECT_EQ(ui_.Lines("problem").size(), 1u);
  EXPECT_EQ(ui_.missingAttachments.size(), 1u);
  EXPECT_EQ(ui_.log.back(), "close progress");
}

TEST_F(MailMigrationTest, ASecondRunKeepsTheListAndAddsItsNewMailboxesAtTheEnd) {
  Migrate();
  const std::string first = ReadFile(dest_ + "Mailboxes.txt");
  ASSERT_FALSE(first.empty());
  testing_support::MakeFolders(temp_ / "other/Mail");
  platform::CreateFolder(temp_ / "other/Mail/Only.fld");
  sample::WriteMailbox(temp_ / "other/Mail/Only.fld/One.trm", {}, false, "");
  mail::MigrateMail(source_, dest_, {false, temp_ / "other/Mail/", {}, {}}, ui_);
  EXPECT_EQ(ReadFile(dest_ + "Mailboxes.txt"),
            first + dest_ + NativePath("Mail/Work/Only.fld/One.kmx") + "\r\n0\r\n0\r\n");
}

TEST_F(MailMigrationTest, WithoutAccountsNoMailIsConverted) {
  // With no accounts file there is nothing to choose from: no question is asked and no mailbox is
  // written, yet an empty summary is still created.
  platform::DeleteFile(source_ + "TR35_Accounts.ini");
  Migrate();
  EXPECT_EQ(ListTree(dest_), "Mailboxes.txt\n");
  EXPECT_EQ(ReadFile(dest_ + "Mailboxes.txt"), "");
  EXPECT_TRUE(ui_.Lines("choose").empty());
}

TEST_F(MailMigrationTest, LinkedFoldersAreEnteredOnceAndALinkLoopIsReported) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: symbolic links need a privilege on Windows";
#else
  const std::string mail = source_ + "Mail/";
  // A folder outside the tree, linked into it.
  testing_support::MakeFolders(temp_ / "outside");
  WriteFile(temp_ / "outside/Other.trm", ReadFile(mail + "Sent.trm"));
  ASSERT_EQ(::symlink((temp_ / "outside").c_str(), (mail + "Shared.fld").c_str()), 0);
  // A link back to the top, and a second way to a folder of the tree.
  ASSERT_EQ(::symlink(mail.c_str(), (mail + "Projects.fld/Loop.fld").c_str()), 0);
  ASSERT_EQ(::symlink((mail + "Projects.fld").c_str(), (mail + "Again.fld").c_str()), 0);
  ASSERT_EQ(::symlink((mail + "Sent.trm").c_str(), (mail + "Linked.trm").c_str()), 0);
  Migrate();

  const std::string tree = ListTree(dest_);
  EXPECT_NE(tree.find("Mail/Work/Linked.kmx\n"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Mail/Work/Shared.fld/Other.kmx\n"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Loop.fld"), std::string::npos) << tree;
  // The projects folder is entered by one of its two names, whichever the
  // listing gives first, and its mailboxes are converted once.
  const bool byItsName = tree.find("Mail/Work/Projects.fld/Budget.2024.kmx\n") != std::string::npos;
  const bool byTheLink = tree.find("Mail/Work/Again.fld/Budget.2024.kmx\n") != std::string::npos;
  EXPECT_NE(byItsName, byTheLink) << tree;
  const std::string entered = mail + (byItsName ? "Projects.fld" : "Again.fld");
  const std::string other = mail + (byItsName ? "Again.fld" : "Projects.fld");
  const std::string top = mail.substr(0, mail.size() - 1);
  std::vector<std::string> problems = ui_.Lines("problem: ");
  std::sort(problems.begin(), problems.end());
  std::vector<std::string> expected = {
      "problem: The folder " + entered + "/Loop.fld is a link back to " + top +
          ", a folder above it: this link loop is not followed",
      "problem: The folder " + other + " is the folder " + entered +
          ", entered already: its mailboxes are converted once",
      // The showcase's damaged mailbox, rescued.
      "problem: " + mail +
          "Damaged.trm is damaged: 2 messages rescued, 0 could not be read "
          "(messages deleted long ago may be among those rescued)"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(problems, expected);
#endif
}

TEST_F(MailMigrationTest, AnErrorThatEndsTheMailMigrationClosesTheProgress) {
  WriteFile(source_ + "TR35_Accounts.ini", "");
  testing_support::MakeFolders(dest_ + "Mailboxes.txt");  // cannot be written
  EXPECT_THROW(Migrate(), platform::Exception);
  EXPECT_EQ(ui_.log.back(), "close progress");
}

TEST(MailboxNames, ExtensionsCompareAfterFoldingCapitals) {
  // The last dot decides, so Budget.2024.trm gives .trm and not .2024.trm.
  EXPECT_EQ(mail::FoldedExtension("Archive.TRM"), ".trm");
  EXPECT_EQ(mail::FoldedExtension("Budget.2024.trm"), ".trm");
  EXPECT_EQ(mail::FoldedExtension("Projects.Fld"), ".fld");
  EXPECT_EQ(mail::FoldedExtension("NoDot"), "");
  EXPECT_EQ(mail::FoldedExtension(".trm"), ".trm");
}

}  // namespace
