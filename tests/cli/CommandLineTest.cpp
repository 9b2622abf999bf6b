#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempFolder;

const std::string kCli = VI36_BINARY_DIR "/src/cli/vi36dova-cli";

class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sample's messages name their attachments relative to the
    // repository, so the program runs from a copy of that layout.
    source_ = temp_ / NativePath("samples/tr35");
    dest_ = temp_ / "tr36";
    testing_support::CopyTree(VI36_SAMPLES_DIR, temp_ / "samples");
  }
  testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(kCli, arguments, "", temp_.Path());
  }
  TempFolder temp_;
  std::string source_;
  std::string dest_;
};

TEST_F(CommandLineTest, MigratesTheSampleInstallation) {
  const auto result =
      Run({"--verbose", "--password-file", temp_ / "samples/tr35-password.txt", source_, dest_});
  // The sample holds one damaged mailbox on purpose.
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_EQ(result.err, "'The file " + source_ + NativePath("/Mail/Damaged.trm") +
                            " is not a valid QDB file' has occured in ConvertMailbox ()\nSrc: " +
                            source_ + NativePath("/Mail/Damaged.trm") + "\nDst: " + dest_ +
                            NativePath("/Mail/Work/Damaged.kmx") + "\n");
  const std::string damaged = source_ + NativePath("/Mail/Damaged.trm");
  EXPECT_NE(result.out.find("Destination account: Work\n"
                            "Mailboxes converted: 6 (17 messages)\n"
                            "Mailboxes failed: 1\n"
                            "  " +
                            damaged + ": The file " + damaged +
                            " is not a valid QDB file\n"
                            "Written without password protection: " +
                            dest_ + NativePath("/Mail/Work/Private.kmx") +
                            "\n"
                            "Attachment files not found: 1\n"
                            "  " +
                            NativePath("samples/tr35/Attachments/minutes-2019.doc") +
                            " (1 message)\n"
                            "Migration completed!\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(ReadFile(dest_ + "/Mail/Work/Inbox.kmx").substr(0, 4), std::string("QDB\0", 4));
  EXPECT_EQ(result.out.substr(result.out.size() - 21), "Migration completed!\n");
  const std::string tree = testing_support::ListTree(dest_);
  for (const char* file :
       {"Contacts.ini\n", "Contacts/Friends.abk\n", "Contacts/Family.abk\n",
        "Mail/Club/Settings.ini\n", "Mail/Home/Settings.ini\n", "Mail/Work/Settings.ini\n",
        "Options.ini\n", "Signatures.ini\n", "Signatures/Work.sig\n", "Mailboxes.txt\n",
        "Mail/Work/Private.kmx\n", "Mail/Work/Projects.fld/Old.fld/Archive.kmx\n",
        "Mail/Work/Projects.fld/Budget.2024.kmx\n"}) {
    EXPECT_NE(tree.find(file), std::string::npos) << file << " missing from\n" << tree;
  }
  EXPECT_EQ(tree.find("Old.abk"), std::string::npos);  // subfolders are not copied
  EXPECT_EQ(ReadFile(dest_ + "/Options.ini"), "[Signatures]\r\nDefaultSig=Work.sig\r\n");
  EXPECT_EQ(ReadFile(dest_ + "/Contacts.ini"), ReadFile(source_ + "/TR35_Contacts.ini"));
  const std::string work = ReadFile(dest_ + "/Mail/Work/Settings.ini");
  EXPECT_NE(work.find("[User]\r\nName=Alice Example\r\nEmail=alice@work.example\r\n"),
            std::string::npos);
  EXPECT_NE(work.find("Signature=Work.sig\r\n"), std::string::npos);
  EXPECT_NE(
      work.find("[POP3]\r\nAddr=pop.work.example\r\nUserName=alice\r\nPassword=s3cret-work\r\n"),
      std::string::npos);
}

TEST_F(CommandLineTest, BoxesCanBeCleared) {
  const auto result = Run({"--no-mail", "--no-signatures", "--quiet", source_, dest_});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Migration completed!\n");
  EXPECT_EQ(testing_support::ListTree(dest_),
            "Contacts.ini\nContacts/Family.abk\nContacts/Friends.abk\n");
}

TEST_F(CommandLineTest, TheChosenAccountIsUsedAndAnUnknownOneIsAUsageError) {
  const auto chosen = Run({"--account", "Club", source_, dest_});
  EXPECT_EQ(chosen.exitStatus, 1) << chosen.err;
  EXPECT_NE(chosen.out.find("Destination account: Club\n"), std::string::npos);
  // Without a password the protected mailbox fails too, and the walk goes on.
  EXPECT_NE(chosen.out.find("Mailboxes failed: 2\n"), std::string::npos) << chosen.out;
  EXPECT_NE(chosen.err.find("'The password you have provided is invalid'"), std::string::npos);
  EXPECT_TRUE(platform::FileExists(dest_ + "/Mail/Club/Inbox.kmx"));

  const auto unknown = Run({"--account", "Nobody", source_, dest_ + "2"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(unknown.err,
            "Unknown account \"Nobody\"; the accounts are: \"Work\", \"Home\", \"Club\"\n");
  EXPECT_FALSE(platform::FolderExists(dest_ + "2"));
}

TEST_F(CommandLineTest, UsageErrorsHelpAndVersion) {
  EXPECT_EQ(Run({}).exitStatus, 2);
  EXPECT_EQ(Run({source_}).exitStatus, 2);
  EXPECT_EQ(Run({"--bogus", source_, dest_}).exitStatus, 2);
  EXPECT_EQ(Run({"--password-file", temp_ / "none", source_, dest_}).exitStatus, 2);
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("--no-address-book"), std::string::npos);
  const auto version = Run({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_NE(version.out.find("vi36dova-cli"), std::string::npos);
}

TEST_F(CommandLineTest, ARunEndedByAnErrorExitsWithThree) {
  testing_support::MakeFolders(dest_ + "/Options.ini");  // the default signature cannot be written
  const auto result = Run({"--no-mail", source_, dest_});
  EXPECT_EQ(result.exitStatus, 3);
  EXPECT_EQ(result.err, "Unable to write to " + dest_ + NativePath("/Options.ini") + "\n");
  EXPECT_EQ(result.out.find("Migration completed!"), std::string::npos);
}

}  // namespace
