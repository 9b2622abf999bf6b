// The run's tally as the conversions tell it: every mailbox lands in one
// outcome, whatever it reported on the way, and the counts add up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run/ReportingUi.h"
#include "mail/RunReport.h"
#include "support/ScriptedUi.h"

namespace {

TEST(ReportingUi, CountsEveryMailboxInExactlyOneOutcome) {
  testing_support::ScriptedUi frontEnd;
  mail::RunReport report;
  app::ReportingUi ui(frontEnd, report);
  // What ConvertMailbox tells, mailbox by mailbox.
  ui.MailboxConverted("/d/New.kmx", 10);  // converted from its first message
  ui.MailboxAlreadyConverted("/d/Done.kmx");
  ui.MailboxResumed("/d/Cut.kmx", 4);  // continued to its end
  ui.MailboxConverted("/d/Cut.kmx", 6);
  ui.MailboxResumed("/d/Bad.kmx", 2);  // continued, then failed after 3 more
  ui.MailboxKeptBeforeFailure("/d/Bad.kmx", 3);
  ui.MailboxFailed("/s/Bad.trm", "Stream read error");
  ui.MailboxFailed("/s/Locked.trm", "No password was given");
  ui.MailboxResumed("/d/Big.kmx", 5);  // continued, then stopped
  ui.MailboxStopped("/d/Big.kmx", 7);

  EXPECT_EQ(report.mailboxesConverted, 1);
  EXPECT_EQ(report.mailboxesAlreadyConverted, 1);
  EXPECT_EQ(report.mailboxesResumed, 1);
  EXPECT_EQ(report.mailboxFailures.size(), 2u);
  EXPECT_EQ(report.mailboxesStopped, 1);
  EXPECT_EQ(report.MailboxesReached(), 6);
  // Messages are those this run wrote, each counted with its mailbox's outcome.
  EXPECT_EQ(report.messagesConverted, 10 + 6 + 3 + 7);
  EXPECT_EQ(report.messagesBeforeFailure, 3);
  EXPECT_EQ(report.messagesContinued, 6);
  EXPECT_EQ(report.messagesConvertedBefore, 4);
  EXPECT_EQ(report.messagesStopped, 7);
  report.stopped = true;
  EXPECT_EQ(mail::ReportLines(report, false),
            (std::vector<std::string>{
                "The migration was stopped before its end.",
                "Mailboxes converted: 1 (10 messages)",
                "Mailboxes already converted by an earlier run: 1",
                "Mailboxes continued where an earlier run left off: 1 (6 messages, after 4 "
                "converted before)",
                "Mailboxes cut short by the stop: 1 (7 messages)",
                "Mailboxes failed: 2",
                "  /s/Bad.trm: Stream read error",
                "  /s/Locked.trm: No password was given",
                "Messages kept in mailboxes that failed: 3 messages",
                "Attachment files not found: 0",
            }));
}

TEST(ReportingUi, AStoppedRunCountsTheMailboxItCutShortOnItsOwn) {
  testing_support::ScriptedUi frontEnd;
  mail::RunReport report;
  app::ReportingUi ui(frontEnd, report);
  ui.MailboxStopped("/d/Big.kmx", 48385);
  report.stopped = true;
  const auto lines = mail::ReportLines(report, false);
  EXPECT_EQ(lines[1], "Mailboxes converted: 0 (0 messages)");
  EXPECT_EQ(lines[2], "Mailboxes cut short by the stop: 1 (48385 messages)");
}

}  // namespace
