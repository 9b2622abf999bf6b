#include <gtest/gtest.h>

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
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempFolder;

std::string AccountName(int i) {
  std::string digits = std::to_string(i);
  return "Account number " + std::string(5 - digits.size(), '0') + digits;
}

// Ten thousand accounts: their names alone take more than 16 KiB, many times over.
TEST(ManyAccounts, EveryAccountIsConvertedAndOfferedHoweverMany) {
  constexpr int kAccounts = 10000;
  TempFolder temp;
  const std::string source = temp / "src";
  sample::SampleOptions options;
  options.messages = 4;
  options.mailboxes = 1;
  sample::WriteInstallation(source, options);
  std::string accounts;
  std::string listed;
  for (int i = 0; i < kAccounts; ++i) {
    accounts += "[" + AccountName(i) + "]\r\nEmail=user" + std::to_string(i) +
                "@example\r\nPOP3Port=" + std::to_string(110 + i) + "\r\n";
    listed += (i == 0 ? "\"" : ", \"") + AccountName(i) + "\"";
  }
  testing_support::WriteFile(source + "/TR35_Accounts.ini", accounts);
  const std::string last = AccountName(kAccounts - 1);

  const std::string dest = temp / "out";
  const auto check = RunProgram(CliProgram(), {"--check", "--account", last, source, dest});
  EXPECT_EQ(check.exitStatus, 0) << check.err;
  EXPECT_NE(check.out.find("\nAccounts: " + listed + "\n"), std::string::npos);
  EXPECT_NE(check.out.find("The mail would go to the account \"" + last + "\"\n"),
            std::string::npos)
      << check.out.substr(check.out.size() > 300 ? check.out.size() - 300 : 0);
  EXPECT_FALSE(platform::FolderExists(dest));

  const auto run = RunProgram(CliProgram(), {"--quiet", "--account", last, source, dest});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "Migration completed!\n");
  int wrong = 0;
  for (int i = 0; i < kAccounts; ++i) {
    const std::string settings = dest + NativePath("/Mail/" + AccountName(i) + "/Settings.ini");
    const std::string expected = "[User]\r\nName=\r\nEmail=user" + std::to_string(i) +
                                 "@example\r\nReplyAddress=\r\nOrganization=\r\nSignature=\r\n"
                                 "[POP3]\r\nAddr=\r\nUserName=\r\nPassword=\r\nPort=" +
                                 std::to_string(110 + i) + "\r\n";
    if (!platform::FileExists(settings) || ReadFile(settings).rfind(expected, 0) != 0) {
      if (++wrong <= 3) ADD_FAILURE() << settings << " is missing or holds other values";
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(platform::FileExists(dest + NativePath("/Mail/" + last + "/Inbox.kmx")));
}

}  // namespace
