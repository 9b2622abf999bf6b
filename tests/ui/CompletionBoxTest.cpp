// The Done box's icon and first line for each way a run can end.
#include <gtest/gtest.h>

#include <string>

#include "app/ui/CompletionBox.h"
#include "app/ui/ReportText.h"
#include "support/TempFolder.h"

namespace {

using app::ui::BoxIcon;

// A mailbox's path on this system.
std::string Mail(const std::string& name) {
  return testing_support::NativePath("/TR35/Mail/" + name);
}

mail::RunReport Converted(int mailboxes) {
  mail::RunReport report;
  report.destinationAccount = "Home";
  report.mailboxesConverted = mailboxes;
  report.messagesConverted = 10 * mailboxes;
  return report;
}

TEST(CompletionBox, IconAndFirstLineSayHowTheRunWent) {
  mail::RunReport oneFailed = Converted(2);
  oneFailed.mailboxFailures.push_back({Mail("Locked.trm"), "Cannot open file"});
  mail::RunReport manyFailed = Converted(1);
  manyFailed.mailboxFailures.push_back({Mail("A.trm"), "Cannot open file"});
  manyFailed.mailboxFailures.push_back({Mail("B.trm"), "Cannot open file"});
  manyFailed.problems.push_back("Cannot copy the signatures.");
  mail::RunReport problemOnly = Converted(3);
  problemOnly.problems.push_back("Cannot create folder H:\\TR36\\Contacts");
  mail::RunReport heldSettings;
  heldSettings.problems.push_back(
      "Cannot open file H:\\TR35\\Accounts\\Home\\Settings.ini: it is in use by another program.");
  mail::RunReport allFailed;
  allFailed.destinationAccount = "Home";
  allFailed.mailboxFailures = manyFailed.mailboxFailures;
  mail::RunReport accountFailed;
  accountFailed.problems.push_back("Cannot create folder H:\\TR36\\Mail\\Home");
  accountFailed.problems.push_back(
      "No mail was converted: the chosen account \"Home\" was not converted.");
  mail::RunReport saysSo;
  saysSo.problems.push_back(accountFailed.problems.back());
  mail::RunReport noMailbox;
  noMailbox.destinationAccount = "Home";
  mail::RunReport again;
  again.destinationAccount = "Home";
  again.mailboxesAlreadyConverted = 3;
  mail::RunReport continued;
  continued.mailboxesResumed = 1;
  mail::RunReport stoppedEarly;
  stoppedEarly.stopped = true;
  mail::RunReport missingAttachment = Converted(1);
  missingAttachment.missingAttachments.push_back({"C:\\gone.doc", 1});

  const std::string done = "Migration completed!";
  const struct {
    const char* name;
    mail::RunReport report;
    bool mailAsked;
    std::string closing;
    BoxIcon icon;
    std::string text;
  } cases[] = {
      {"all converted", Converted(2), true, done, BoxIcon::Information, done},
      {"a missing attachment is no failure", missingAttachment, true, done, BoxIcon::Information,
       done},
      {"continued from an earlier run", continued, true, done, BoxIcon::Information, done},
      {"one mailbox failed", oneFailed, true, done, BoxIcon::Warning,
       "Not everything was converted: the mailbox Locked.trm (Cannot open "
       "file).\n\n" +
           done},
      {"several things failed", manyFailed, true, done, BoxIcon::Warning,
       "Not everything was converted: 2 mailboxes failed and 1 other step failed (see the "
       "details).\n\n" +
           done},
      {"another step failed", problemOnly, true, done, BoxIcon::Warning,
       "Not everything was converted: Cannot create folder H:\\TR36\\Contacts.\n\n" + done},
      {"nothing converted: the settings held", heldSettings, true, done, BoxIcon::Error,
       "No mail was converted: Cannot open file H:\\TR35\\Accounts\\Home\\Settings.ini: it is in "
       "use by another program.\n\n" +
           done},
      {"nothing converted: every mailbox failed", allFailed, true, done, BoxIcon::Error,
       "No mail was converted: A.trm: Cannot open file (and 1 mailbox more).\n\n" + done},
      {"nothing converted: the account failed", accountFailed, true, done, BoxIcon::Error,
       "No mail was converted: Cannot create folder H:\\TR36\\Mail\\Home.\n\n" + done},
      {"nothing converted: the run says so", saysSo, true, done, BoxIcon::Error,
       "No mail was converted: the chosen account \"Home\" was not converted.\n\n" + done},
      {"nothing converted: no mailbox", noMailbox, true, done, BoxIcon::Error,
       "No mail was converted: no mailbox was found in the 3.5 mail folder.\n\n" + done},
      {"no mail asked for", noMailbox, false, done, BoxIcon::Information, done},
      {"a complete run again", again, true, done, BoxIcon::Information,
       "Nothing new to convert: 3 mailboxes were converted by an earlier run.\n\n" + done},
      {"stopped before the first mailbox", stoppedEarly, true, "Migration stopped.",
       BoxIcon::Information, "Migration stopped."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const app::ui::MessageBoxRequest box = app::ui::CompletionBox(c.closing, c.report, c.mailAsked);
    EXPECT_EQ(box.caption, "Done");
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.details, app::ui::ReportText(c.report));
  }
}

}  // namespace
