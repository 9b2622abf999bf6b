// Every run leaves its report in "Migration report.txt" at the destination's
// root: the lines the command line printed, after those that name the run,
// one section per run in the order run; --check and --verify add none.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "support/ExpectLines.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::ExpectLines;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempFolder;

// The lines of `output` from the first that starts with `first` to the one
// before the first that starts with `end`, each ended by `lineEnd`.
std::string LinesBetween(const std::string& output, const std::string& first,
                         const std::string& end, const std::string& lineEnd) {
  std::string lines;
  bool in = false;
  for (size_t at = 0; at < output.size();) {
    const size_t stop = output.find('\n', at);
    const std::string line = output.substr(at, stop - at);
    if (line.rfind(first, 0) == 0) in = true;
    if (line.rfind(end, 0) == 0) break;
    if (in) lines += line + lineEnd;
    if (stop == std::string::npos) break;
    at = stop + 1;
  }
  return lines;
}

TEST(ReportFile, TwoRunsLeaveTheirSectionsInOrderWithThePrintedLines) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 3;
  options.attachments = true;
  const std::string source = temp / "src";
  const std::string dest = temp / "out";
  sample::WriteInstallation(source, options);
  const std::string report = dest + NativePath("/Migration report.txt");

  for (const char* mode : {"--check", "--verify"}) {
    RunProgram(CliProgram(), {mode, source, dest});
    EXPECT_FALSE(platform::FileExists(report)) << mode;
  }

  const auto first = RunProgram(CliProgram(), {"--verbose", source, dest});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  // The command line's last lines say where the report is.
  ExpectLines(first.out, {"The reports of every run: " + report + "\nMigration completed!\n"});
  // A mailbox that fails: its error is in the second section.
  testing_support::WriteFile(source + NativePath("/Mail/Sent.trm"), "damaged");
  const auto second = RunProgram(CliProgram(), {"--verbose", "--restart", source, dest});
  ASSERT_EQ(second.exitStatus, 1) << second.err;
  ExpectLines(second.out, {"Mailboxes failed: 1\n  " + source + NativePath("/Mail/Sent.trm: ")});

  const std::string file = ReadFile(report);
  ASSERT_EQ(file.rfind("\xEF\xBB\xBF==== Migration run of ", 0), 0u) << file;
  EXPECT_EQ(platform::ReplaceAll(file, "\r\n", "").find('\n'), std::string::npos)
      << "a line not ended by CR LF";
  const size_t secondAt = file.find("\r\n\r\n==== Migration run of ");
  ASSERT_NE(secondAt, std::string::npos) << file;
  EXPECT_EQ(file.find("==== Migration run of ", secondAt + 30), std::string::npos) << file;
  const std::string firstSection = file.substr(0, secondAt + 2);
  const std::string secondSection = file.substr(secondAt);
  for (const auto& [section, run, restart] :
       {std::tuple{firstSection, first, "no"}, std::tuple{secondSection, second, "yes"}}) {
    ExpectLines(section, {std::string("Program version: ") + VI36_VERSION + "\r\n",
                          "Front end: command line\r\nSource: " + source +
                              "\r\nDestination: " + dest + "\r\n",
                          std::string("Restart from the first message: ") + restart + "\r\n"});
    // The lines the command line printed, from the account to the
    // attachments, as it printed them.
    const std::string printed =
        LinesBetween(run.out, "Destination account:", "The reports of every run:", "\r\n");
    ASSERT_NE(printed, "");
    ExpectLines(section, {printed + "Migration completed!\r\n"});
  }
}

}  // namespace

namespace {

TEST(CheckAfterWriting, EveryWrittenMailboxIsReadBackUnlessNoVerify) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 3;
  const std::string source = temp / "src";
  sample::WriteInstallation(source, options);
  const auto checked = RunProgram(CliProgram(), {source, temp / "checked"});
  ASSERT_EQ(checked.exitStatus, 0) << checked.err;
  ExpectLines(checked.out, {"Checked after writing: 30 messages in 3 mailboxes\n"});
  ExpectLines(ReadFile(temp / NativePath("checked/Migration report.txt")),
              {"Mailboxes read back after writing: yes\r\n",
               "Checked after writing: 30 messages in 3 mailboxes\r\n"});

  const auto unchecked = RunProgram(CliProgram(), {"--no-verify", source, temp / "unchecked"});
  ASSERT_EQ(unchecked.exitStatus, 0) << unchecked.err;
  EXPECT_EQ(unchecked.out.find("Checked after writing"), std::string::npos) << unchecked.out;
  ExpectLines(ReadFile(temp / NativePath("unchecked/Migration report.txt")),
              {"Mailboxes read back after writing: no\r\n"});
  // Both wrote the same messages.
  const auto verified = RunProgram(CliProgram(), {"--verify", source, temp / "unchecked"});
  EXPECT_EQ(verified.exitStatus, 0) << verified.out;
}

}  // namespace
