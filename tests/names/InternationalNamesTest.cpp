// A 3.5 installation copied from Windows to Linux: names beyond ASCII arrive
// in UTF-8 on disk while the installation's files keep Windows-1252.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SampleWriter.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunProgram;

const std::string kCli = VI36_BINARY_DIR "/src/cli/vi36dova-cli";

#ifndef _WIN32
TEST(InternationalNamesTest, UnicodeOnDiskAndOnTheTerminalWindows1252InTheFiles) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 2;
  options.attachments = true;
  options.international = true;
  sample::WriteInstallation(temp / "tr35", options);
  // The generator names the mailbox through the program's own file layer.
  ASSERT_TRUE(std::filesystem::exists(temp / "tr35/Mail/Entw\xC3\xBCrfe.trm"));

  const auto result =
      RunProgram(kCli, {"--verbose", "--account", "B\xC3\xBCro", temp / "tr35", temp / "tr36"});
  ASSERT_EQ(result.exitStatus, 0) << result.err << result.out;

  EXPECT_NE(result.out.find("Destination account: B\xC3\xBCro\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Rechnung"), std::string::npos)
      << "an attachment named in Windows-1252 was not found:\n"
      << result.out;
  EXPECT_TRUE(std::filesystem::exists(temp / "tr36/Mail/B\xC3\xBCro/Settings.ini"));
  EXPECT_TRUE(std::filesystem::exists(temp / "tr36/Mail/B\xC3\xBCro/Inbox.kmx"));
  EXPECT_TRUE(std::filesystem::exists(temp / "tr36/Mail/B\xC3\xBCro/Entw\xC3\xBCrfe.kmx"));

  const std::string summary = ReadFile(temp / "tr36/Mailboxes.txt");
  EXPECT_NE(summary.find("B\xFCro/Entw\xFCrfe.kmx"), std::string::npos) << summary;
  EXPECT_EQ(summary.find('\xC3'), std::string::npos) << "UTF-8 in Mailboxes.txt:\n" << summary;
}

TEST(InternationalNamesTest, AnAccountUnknownInEitherFormIsNamedInUtf8) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  options.messages = 2;
  options.mailboxes = 1;
  options.international = true;
  sample::WriteInstallation(temp / "tr35", options);
  const auto result = RunProgram(kCli, {"--account", "Privé", temp / "tr35", temp / "tr36"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("\"Priv\xC3\xA9\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\"B\xC3\xBCro\""), std::string::npos) << result.err;
}
#endif

}  // namespace
