// "Migration report.txt": sections added one after the other, in UTF-8 with
// a byte-order mark and CR LF, and never a torn file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "app/run/MigrationReportFile.h"
#include "support/FaultInjectionEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;

TEST(MigrationReportFile, SectionsFollowOneAnotherAndAFailedAddLeavesTheEarlierOnes) {
  TempFolder temp;
  const std::string path = app::MigrationReportPath(temp.Path());
  EXPECT_EQ(path, temp / "Migration report.txt");
  ASSERT_EQ(app::AppendMigrationReport(path, {"first", "run"}), "");
  ASSERT_EQ(app::AppendMigrationReport(path, {"second"}), "");
  const std::string two =
      "\xEF\xBB\xBF"
      "first\r\nrun\r\n\r\nsecond\r\n";
  EXPECT_EQ(ReadFile(path), two);

  // Whichever write of the third fails, the file holds the first two whole.
  int64_t nth = 1;
  for (;; ++nth) {
    SCOPED_TRACE("write " + std::to_string(nth) + " fails");
    testing_support::FaultInjectionEnv env;
    env.FailWrite(nth, -ENOSPC);
    const std::string failure = app::AppendMigrationReport(path, {"third"}, env);
    const bool fired = env.FaultFired();
    if (!fired) {
      EXPECT_EQ(failure, "");
      break;
    }
    EXPECT_NE(failure, "");
    EXPECT_EQ(ReadFile(path), two);
    EXPECT_EQ(testing_support::ListTree(temp.Path()), "Migration report.txt\n");
  }
  EXPECT_GT(nth, 1) << "no write was made to fail";
  EXPECT_EQ(ReadFile(path), two + "\r\nthird\r\n");
}

TEST(MigrationReportFile, AnEditedFileKeepsItsTextAndItsLastLine) {
  TempFolder temp;
  const std::string path = temp / "Migration report.txt";
  testing_support::WriteFile(path, "my notes");
  ASSERT_EQ(app::AppendMigrationReport(path, {"run"}), "");
  EXPECT_EQ(ReadFile(path), "my notes\r\n\r\nrun\r\n");
}

TEST(MigrationReportFile, ASectionNamesTheRunAndHoldsTheReportLines) {
  app::RunRequest request;
  request.sourceFolder = "/old/TR35";
  request.destFolder = "/new/TR36";
  request.convertAddressBook = false;
  request.mailboxes.restart = true;
  request.drives = {{'D', "/mnt/d"}};
  request.frontEnd = "command line";
  mail::RunReport report;
  report.mailboxesConverted = 2;
  report.messagesConverted = 7;
  report.mailboxFailures = {{"/old/TR35/Mail/Bad.trm", "Damaged file"}};
  report.missingAttachments = {{"/old/a.doc", 1}};
  std::vector<std::string> expected = {"==== Migration run of 2027-01-04 10:00:00 UTC ====",
                                       std::string("Program version: ") + VI36_VERSION,
                                       "Front end: command line",
                                       "Source: /old/TR35",
                                       "Destination: /new/TR36",
                                       "Converted: mail, signatures",
                                       "Restart from the first message: yes",
                                       "Keep password protection: no",
                                       "Mailboxes read back after writing: yes",
                                       "Drive D: is /mnt/d"};
  for (const auto& line : mail::ReportLines(report, true)) expected.push_back(line);
  expected.push_back("Migration completed!");
  EXPECT_EQ(app::MigrationReportSection(request, report, "2027-01-04 10:00:00 UTC",
                                        "Migration completed!"),
            expected);
  // The failed mailbox's error is among the report's lines.
  EXPECT_NE(std::find(expected.begin(), expected.end(), "  /old/TR35/Mail/Bad.trm: Damaged file"),
            expected.end());
}

}  // namespace
