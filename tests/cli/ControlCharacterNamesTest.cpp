// Names holding control characters, as a hostile installation gives them: a
// mailbox, a folder and an account are reported and skipped, and no such
// character reaches "Mailboxes.txt", an INI file, a file name or the terminal raw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// The control characters of a text other than line ends (LF, CR LF).
std::string RawControls(const std::string& text) {
  std::string found;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool lineEnd =
        text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if ((byte < 0x20 || byte == 0x7F) && !lineEnd) found += std::to_string(byte) + " ";
  }
  return found;
}

TEST(ControlCharacterNames, AreReportedEscapedAndSkipped) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows file names cannot hold control characters";
#endif
  TempFolder temp;
  const std::string source = temp / "src";
  sample::SampleOptions options;
  options.messages = 4;
  options.mailboxes = 2;
  sample::WriteInstallation(source, options);
  const std::string mail = source + NativePath("/Mail/");
  namespace fs = std::filesystem;
  fs::copy_file(mail + "Inbox.trm", mail + "Line\nFeed.trm");
  fs::create_directory(mail + "Red\x1B[31m.fld");
  fs::copy_file(mail + "Sent.trm", mail + NativePath("Red\x1B[31m.fld/Kept.trm"));
  testing_support::WriteFile(source + "/TR35_Accounts.ini",
                             "[Work]\r\nEmail=w@x\r\n[Bell\x07\x1B[2Jx]\r\nEmail=b@x\r\n");
  const std::string account = "\"Bell^G^[[2Jx\"";
  const std::string lineFeed = mail + "Line^JFeed.trm";
  const std::string red = mail + "Red^[[31m.fld";
  const std::string reason = "its name holds a control character";
  const std::string dest = temp / "out";

  const auto check = RunProgram(CliProgram(), {"--check", source, dest});
  EXPECT_EQ(check.exitStatus, 1) << check.err;
  EXPECT_EQ(RawControls(check.out + check.err), "") << check.out << check.err;
  for (const std::string& line :
       {"Accounts: \"Work\", " + account + "\n",
        "The account " + account + " would not be converted: " + reason + "\n",
        "  " + lineFeed + ": would fail: " + reason + "\n",
        "  " + red + ": would fail: " + reason + "; nothing in it would be converted\n",
        std::string("Something would fail.\n")}) {
    EXPECT_NE(check.out.find(line), std::string::npos) << line << "\n" << check.out;
  }
  EXPECT_FALSE(platform::FolderExists(dest));

  const auto run = RunProgram(CliProgram(), {source, dest});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_EQ(RawControls(run.out + run.err), "") << run.out << run.err;
  for (const std::string& line :
       {"The account " + account + " was not converted: " + reason + "\n",
        "The mailbox " + lineFeed + " was not converted: " + reason + "\n",
        "The folder " + red + " was not converted: " + reason + "\n"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "\n" << run.err;
  }
  EXPECT_NE(run.out.find("Mailboxes converted: 2 (4 messages)\nMailboxes failed: 1\n  " + lineFeed +
                         ": " + reason + "\nThe account " + account + " was not converted: " +
                         reason + "\nThe folder " + red + " was not converted: " + reason + "\n"),
            std::string::npos)
      << run.out;
  // Three lines for each converted mailbox, every one ended by CR LF.
  const std::string summary = ReadFile(dest + "/Mailboxes.txt");
  EXPECT_EQ(RawControls(summary), "");
  size_t lines = 0;
  for (size_t at = summary.find('\n'); at != std::string::npos; at = summary.find('\n', at + 1)) {
    EXPECT_EQ(summary[at - 1], '\r');
    ++lines;
  }
  EXPECT_EQ(lines, 6u) << summary;
  const std::string tree = testing_support::ListTree(dest);
  EXPECT_EQ(RawControls(tree), "") << tree;
  EXPECT_NE(tree.find("Mail/Work/Inbox.kmx\n"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Bell"), std::string::npos) << tree;
}

}  // namespace
