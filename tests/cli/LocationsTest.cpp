// The [Locations] of "TR35_Options.ini" that name no folder on this machine:
// a typo, or a path of the old machine. Each is reported with its path, by the
// run and by --check, and counted in the exit status; --drive maps the old
// machine's drives for them as for attachment files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::RunProgram;
using testing_support::TempFolder;

class LocationsTest : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 4;
    options.mailboxes = 2;
    sample::WriteInstallation(source_, options);
  }
  void WriteLocations(const std::string& locations) {
    testing_support::WriteFile(
        source_ + "/TR35_Options.ini",
        "[Locations]\r\n" + locations + "[Signatures]\r\nDefaultSig=Work.sig\r\n");
  }
  testing_support::ProgramResult Run(std::vector<std::string> arguments) {
    arguments.push_back(source_);
    arguments.push_back(dest_);
    return RunProgram(CliProgram(), arguments);
  }
  TempFolder temp_;
  std::string source_ = temp_ / "src";
  std::string dest_ = temp_ / "out";
};

TEST_F(LocationsTest, AMissingFolderIsAFailureThatCheckPredicts) {
  WriteLocations(
      "Mail=$APPDIR\\Mial\r\nContacts=$APPDIR\\Contacts\r\nSignatures=C:\\Gone\\Sigs\r\n");
  const std::string mail = "The mail folder " + source_ + NativePath("/Mial/") + " does not exist.";
  const std::string signatures =
      "The signatures folder " + NativePath("C:/Gone/Sigs/") + " does not exist.";

  const auto check = Run({"--check"});
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_NE(check.out.find(mail + "\n"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find(signatures + "\n"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("contacts folder"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("Something would fail.\n"), std::string::npos) << check.out;
  EXPECT_FALSE(platform::FolderExists(dest_));

  const auto run = Run({"--quiet"});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(run.err, mail + "\n" + signatures + "\n");
  const auto verbose = Run({});
  EXPECT_EQ(verbose.exitStatus, 1);
  EXPECT_NE(verbose.out.find("Mailboxes converted: 0 (0 messages)\nMailboxes failed: 0\n" + mail +
                             "\n" + signatures + "\n"),
            std::string::npos)
      << verbose.out;

  // Without the conversions that read them, the folders are not looked at.
  const auto without = Run({"--quiet", "--no-signatures", "--no-mail"});
  EXPECT_EQ(without.exitStatus, 0) << without.err;
  EXPECT_EQ(Run({"--check", "--no-signatures", "--no-mail"}).exitStatus, 0);
}

TEST_F(LocationsTest, PathsOfTheOldMachineGoThroughDriveAndTheLongestTail) {
  // The mail on another drive, the contacts below the installation as on the old machine.
  testing_support::MakeFolders(temp_ / "d");
  std::filesystem::rename(source_ + NativePath("/Mail"), temp_ / NativePath("d/TorvaneMail"));
  testing_support::MakeFolders(source_ + NativePath("/Torvane"));
  std::filesystem::rename(source_ + NativePath("/Contacts"),
                          source_ + NativePath("/Torvane/Contacts"));
  testing_support::WriteFile(source_ + NativePath("/Torvane/Contacts/Friends.abk"), "friends");
  WriteLocations(
      "Mail=D:\\TorvaneMail\r\nContacts=C:\\Program Files\\Torvane\\Contacts\r\n"
      "Signatures=$APPDIR\\Signatures\r\n");
  const std::string drive = "--drive=D:=" + temp_ / "d";

  const auto check = Run({"--check", drive});
  EXPECT_EQ(check.exitStatus, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("Mailboxes: 2 (4 messages)\n  " + temp_ / NativePath("d/TorvaneMail/")),
            std::string::npos)
      << check.out;

  const auto run = Run({"--quiet", drive});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(platform::FileExists(dest_ + NativePath("/Mail/Work/Inbox.kmx")));
  const std::string friends = dest_ + NativePath("/Contacts/Friends.abk");
  EXPECT_TRUE(platform::FileExists(friends));
  if (platform::FileExists(friends)) EXPECT_EQ(testing_support::ReadFile(friends), "friends");

  // Without the mapping the mail folder is missing, and said to be.
  const auto unmapped = Run({"--quiet"});
  EXPECT_EQ(unmapped.exitStatus, 1);
  EXPECT_EQ(unmapped.err,
            "The mail folder " + NativePath("D:/TorvaneMail/") + " does not exist.\n");
}

}  // namespace
