/*
 * Accounts files written into a source folder are run through mail::ConvertAccounts, and the
 * settings files that appear below the destination's Mail folder are compared whole or by
 * fragments. The fixture builds fresh folders for each test, so nothing carries over between
 * tests, but a test that converts more than once works on top of its own earlier output. Failures
 * of a single account go to a handler if the caller passes one, and otherwise reach the caller as
 * an exception.
 */
#include <gtest/gtest.h>

#include <string>

#include "mail/AccountSettings.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

class AccountSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both paths end in a delimiter because the tests append names to them directly. Without it,
    // source_ + "TR35_Accounts.ini" would name a file beside the folder instead of one in it.
    source_ = temp_ / NativePath("src/");
    dest_ = temp_ / NativePath("dest/");
    testing_support::MakeFolders(source_);
    testing_support::MakeFolders(dest_ + "Mail");
  }
  TempFolder temp_;
  std::string source_;
  std::string dest_;
};

TEST_F(AccountSettingsTest, MapsEveryKeyInOrderAndKeepsTheSectionOrder) {
  // Zed stands before Able so that sorted names would fail the test. Zed sets only some of the
  // mapped keys, so the others must come out empty.
  WriteFile(source_ + "TR35_Accounts.ini",
            "[Zed]\r\nAccountName=Z\r\nEmail=z@x\r\nSignatureToUse=z.sig\r\nPassword=p w\r\n"
            "POP3Port=110\r\nDoNotCheckMail=1\r\nUnmapped=dropped\r\n[Able]\r\n");
  const auto names = mail::ConvertAccounts(source_, dest_, true);
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "Able"}));
  EXPECT_EQ(ReadFile(dest_ + "Mail/Zed/Settings.ini"),
            "[User]\r\nName=Z\r\nEmail=z@x\r\nReplyAddress=\r\nOrganization=\r\nSignature=z.sig\r\n"
            "[POP3]\r\nAddr=\r\nUserName=\r\nPassword=p w\r\nPort=110\r\n"
            "[SMTP]\r\nAddr=\r\nPort=\r\n"
            "[Server]\r\nLeaveMailOnServer=\r\nDoNotCheckMail=1\r\n");
  // A section without keys still gets every key, empty.
  EXPECT_EQ(ReadFile(dest_ + "Mail/Able/Settings.ini"),
            "[User]\r\nName=\r\nEmail=\r\nReplyAddress=\r\nOrganization=\r\nSignature=\r\n"
            "[POP3]\r\nAddr=\r\nUserName=\r\nPassword=\r\nPort=\r\n"
            "[SMTP]\r\nAddr=\r\nPort=\r\n"
            "[Server]\r\nLeaveMailOnServer=\r\nDoNotCheckMail=\r\n");
}

TEST_F(AccountSettingsTest, WithoutSignaturesNoSignatureKeyIsWritten) {
  WriteFile(source_ + "TR35_Accounts.ini", "[A]\r\nSignatureToUse=a.sig\r\n");
  mail::ConvertAccounts(source_, dest_, false);
  const std::string settings = ReadFile(dest_ + "Mail/A/Settings.ini");
  EXPECT_EQ(settings.find("Signature"), std::string::npos);
  // Position 0 checks two things at once: the file starts with [User], and [POP3] follows
  // Organization directly, with no gap where the signature line would stand.
  EXPECT_EQ(settings.find("[User]\r\nName=\r\nEmail=\r\nReplyAddress=\r\nOrganization=\r\n[POP3]"),
            0u);
}

TEST_F(AccountSettingsTest, ASecondRunReplacesMappedValuesAndKeepsOtherLines) {
  WriteFile(source_ + "TR35_Accounts.ini", "[A]\r\nEmail=first@x\r\n");
  mail::ConvertAccounts(source_, dest_, false);
  const std::string path = dest_ + "Mail/A/Settings.ini";
  // The added section has no counterpart in the accounts file, so it survives only if the second
  // run updates the existing file instead of writing it anew.
  WriteFile(path, ReadFile(path) + "[Extra]\r\nKept=yes\r\n");
  WriteFile(source_ + "TR35_Accounts.ini", "[A]\r\nEmail=second@x\r\n");
  mail::ConvertAccounts(source_, dest_, false);
  const std::string settings = ReadFile(path);
  EXPECT_NE(settings.find("Email=second@x\r\n"), std::string::npos);
  // The old address must be gone, which rules out a second Email line added beside the first.
  EXPECT_EQ(settings.find("first@x"), std::string::npos);
  EXPECT_NE(settings.find("[Extra]\r\nKept=yes\r\n"), std::string::npos);
}

TEST_F(AccountSettingsTest, NoAccountsFileMeansNoAccounts) {
  EXPECT_TRUE(mail::ConvertAccounts(source_, dest_, true).empty());
  EXPECT_EQ(testing_support::ListTree(dest_), "");
}

TEST_F(AccountSettingsTest, ANameThatIsNoPlainFolderNameIsReportedAndSkipped) {
  constexpr char sep = platform::kPathDelimiter;
  // The names with a backslash or a slash must fail on either platform, whichever delimiter it
  // uses. The 300 characters exceed the usual limit of 255 for one file name.
  const std::vector<std::string> names = {"..",  ".",    "../../escape",
                                          "a/b", "a\\b", std::string(300, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 20));
    // The bad section sits between two good ones, so After is reached only if the conversion goes
    // on past the failure.
    WriteFile(source_ + "TR35_Accounts.ini",
              "[Good]\r\nEmail=g@x\r\n[" + name + "]\r\nEmail=bad@x\r\n[After]\r\nEmail=a@x\r\n");
    std::vector<std::string> reported;
    const auto converted = mail::ConvertAccounts(
        source_, dest_, false, [&](const std::string& account, const std::string& reason) {
          reported.push_back(account + ": " + reason);
        });
    // The failed name stays in the returned list, so the list tells which sections were read, not
    // which accounts were written.
    EXPECT_EQ(converted, (std::vector<std::string>{"Good", name, "After"}));
    // The message names the file; the system's reason, where it gives one, follows.
    ASSERT_EQ(reported.size(), 1u);
    const std::string expected =
        name + ": Unable to write to " + dest_ + "Mail" + sep + name + sep + "Settings.ini";
    EXPECT_EQ(reported[0].substr(0, expected.size()), expected);
#ifndef _WIN32
    if (name.size() > 255) {
      EXPECT_EQ(reported[0], expected + ": File name too long");
    }
#endif
    // The accounts around it are converted; nothing else was written anywhere.
    EXPECT_EQ(testing_support::ListTree(temp_.Path()),
              "dest/Mail/After/Settings.ini\ndest/Mail/Good/Settings.ini\nsrc/TR35_Accounts.ini\n");
    // Without a handler the failure passes to the caller.
    EXPECT_THROW(mail::ConvertAccounts(source_, dest_, false), platform::EIniFileError);
  }
}

}  // namespace
