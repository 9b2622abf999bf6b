// The window logic without a display: the Convert rule, the main window's
// state around a run, the run on its worker with questions answered on the
// test's thread, stopping at each stage, closing during a run, and the
// report in the closing box.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "SampleWriter.h"
#include "app/ui/MainWindowLogic.h"
#include "app/ui/ReportText.h"
#include "mail/ProgressText.h"
#include "platform/Files.h"
#include "support/TempFolder.h"
#include "support/WrittenMailboxes.h"
#include "ui/FakeViews.h"

namespace {

using app::ui::BoxIcon;
using app::ui::MainWindowLogic;
using testing_support::NativePath;
using testing_support::ReadWrittenMailboxes;
using testing_support::TempFolder;
using testing_support::WrittenMailboxes;
using ui_test::FakeViews;
namespace fs = std::filesystem;

class WindowLogic : public ::testing::Test {
 protected:
  // An installation of `messages` messages in two mailboxes, Inbox and Sent.
  void MakeInstallation(int messages, bool attachments = false) {
    sample::SampleOptions options;
    options.messages = messages;
    options.mailboxes = 2;
    options.bodyBytes = 60;
    options.attachments = attachments;
    sample::WriteInstallation(source_, options);
    logic_.SourceFolderChanged(source_);
    logic_.DestFolderChanged(dest_);
  }
  // One mailbox of `messages` messages, protected by the password "pass word".
  void MakeProtectedInstallation(int messages) {
    sample::SampleOptions options;
    options.messages = messages;
    options.mailboxes = 1;
    options.password = "pass word";
    sample::WriteInstallation(source_, options);
    logic_.SourceFolderChanged(source_);
  }
  void Convert() {
    logic_.ConvertClicked();
    ASSERT_TRUE(logic_.Running());
    views_.RunUntil([this] { return !logic_.Running(); });
  }

  TempFolder temp_;
  const std::string source_ = temp_ / NativePath("Old35/");
  const std::string dest_ = temp_ / NativePath("New36/");
  FakeViews views_;
  MainWindowLogic logic_{views_};
};

TEST_F(WindowLogic, ConvertIsEnabledExactlyWhenBothFolderTextsHoldSomething) {
  struct Case {
    const char* source;
    const char* dest;
    bool enabled;
  };
  const Case cases[] = {
      {"C:\\Old35", "D:\\New36", true},
      {"", "D:\\New36", false},
      {"C:\\Old35", "", false},
      {"", "", false},
      {" ", "  ", true},
      {"   ", "H:\\TR36", true},
      {"C:\\Old35", " ", true},
      {"x", "y", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " | " + c.dest);
    logic_.SourceFolderChanged(c.source);
    logic_.DestFolderChanged(c.dest);
    EXPECT_EQ(logic_.ConvertEnabled(), c.enabled);
    EXPECT_EQ(views_.convertEnabled, c.enabled);
  }
  // The views hear of changes only.
  views_.log.clear();
  logic_.SourceFolderChanged("another");
  EXPECT_TRUE(views_.log.empty());

  // A disabled Convert (Enter pressed, say) starts nothing.
  logic_.DestFolderChanged("");
  logic_.ConvertClicked();
  EXPECT_FALSE(logic_.Running());
  EXPECT_TRUE(logic_.MainWindowEnabled());
}

TEST_F(WindowLogic, StartsWithTheDefaultFoldersAndEveryBoxTicked) {
  EXPECT_EQ(logic_.SourceFolder(), app::ui::kDefaultSourceFolder);
  EXPECT_EQ(logic_.DestFolder(), app::ui::kDefaultDestFolder);
  EXPECT_TRUE(logic_.Choices().convertMail);
  EXPECT_TRUE(logic_.Choices().convertAddressBook);
  EXPECT_TRUE(logic_.Choices().convertSignatures);
  EXPECT_TRUE(logic_.ConvertEnabled());
  EXPECT_TRUE(logic_.MainWindowEnabled());
}

// The window is disabled from the click to the end of the run, a second
// click starts nothing, and the closing box carries the report.
TEST_F(WindowLogic, MainWindowIsDisabledDuringTheRunAndTheReportClosesIt) {
  MakeInstallation(30, true);
  logic_.SourceFolderChanged(source_.substr(0, source_.size() - 1));  // no final separator
  bool prompted = false;
  views_.onChooseAccount = [&](const std::vector<std::string>& names) {
    prompted = true;
    EXPECT_EQ(names, (std::vector<std::string>{"Work", "Home"}));
    EXPECT_FALSE(logic_.MainWindowEnabled());
    EXPECT_FALSE(views_.mainWindowEnabled);
    EXPECT_TRUE(views_.progressOpen);
    logic_.ConvertClicked();  // a second click while the first run goes on
    return 1;
  };
  Convert();

  EXPECT_TRUE(prompted);
  EXPECT_EQ(views_.sourceText, source_);  // written back with its separator
  EXPECT_EQ(logic_.SourceFolder(), source_);
  EXPECT_TRUE(logic_.MainWindowEnabled());
  EXPECT_TRUE(views_.mainWindowEnabled);
  EXPECT_FALSE(views_.progressOpen);
  EXPECT_EQ(std::count(views_.log.begin(), views_.log.end(), "choose account"), 1);
  ASSERT_EQ(views_.boxes.size(), 1u);
  const auto& done = views_.boxes.front();
  EXPECT_EQ(done.caption, "Done");
  EXPECT_EQ(done.text, "Migration completed!");
  EXPECT_EQ(done.icon, BoxIcon::Information);
  ASSERT_TRUE(logic_.LastReport().has_value());
  const mail::RunReport& report = *logic_.LastReport();
  EXPECT_EQ(report.destinationAccount, "Home");
  EXPECT_EQ(report.mailboxesConverted, 2);
  EXPECT_EQ(report.messagesConverted, 30);
  // Messages 0 and 50, ... name a missing file: here message 0 only.
  ASSERT_EQ(report.missingAttachments.size(), 1u);
  EXPECT_EQ(done.details, app::ui::ReportText(report));
  EXPECT_NE(done.details.find("Destination account: Home\n"), std::string::npos);
  EXPECT_NE(done.details.find("Mailboxes converted: 2 (30 messages)\n"), std::string::npos);
  EXPECT_NE(done.details.find("Attachment files not found: 1\n"), std::string::npos);
  EXPECT_NE(done.details.find(report.missingAttachments.front().first), std::string::npos);
  // The details hold the check after writing, and end with where the
  // reports of every run are kept.
  EXPECT_NE(done.details.find("Checked after writing: 30 messages in 2 mailboxes\n"),
            std::string::npos)
      << done.details;
  const std::string reportFile = dest_ + "Migration report.txt";
  const std::string lastLine = "The reports of every run: " + reportFile + "\n";
  EXPECT_TRUE(done.details.ends_with(lastLine)) << done.details;
  EXPECT_NE(testing_support::ReadFile(reportFile).find("Front end: window\r\n"), std::string::npos);
  const WrittenMailboxes written = ReadWrittenMailboxes(dest_ + "Mail");
  EXPECT_EQ(written.items, 30);
  EXPECT_EQ(written.emptyItems, 0);
  EXPECT_FALSE(logic_.LastRun().OptionsIni);

  // Every picture of the progress window shows the bar where its text says,
  // a new mailbox's name never with the mailbox before's count, and the last
  // one is a full bar.
  ASSERT_FALSE(views_.progress.empty());
  for (const app::ui::ProgressState& state : views_.progress) {
    if (state.mailbox.empty()) continue;  // before the first mailbox
    EXPECT_EQ(state.countText, mail::MessageCountText(state.position, state.messageCount))
        << state.mailbox;
  }
  const auto& last = views_.progress.back();
  EXPECT_EQ(last.position, last.messageCount);
  EXPECT_EQ(last.countText, std::to_string(last.messageCount) + " of " +
                                std::to_string(last.messageCount) + " messages");
}

TEST_F(WindowLogic, AnErrorThatEndsTheRunIsShownAndTheWindowComesBack) {
  MakeInstallation(4);
  // A folder where "Mailboxes.txt" is to be written.
  testing_support::MakeFolders(dest_ + "Mailboxes.txt");
  Convert();

  EXPECT_TRUE(logic_.MainWindowEnabled());
  EXPECT_TRUE(views_.mainWindowEnabled);
  EXPECT_FALSE(views_.progressOpen);
  EXPECT_FALSE(logic_.LastReport().has_value());
  ASSERT_EQ(views_.boxes.size(), 1u);
  EXPECT_EQ(views_.boxes[0].caption, app::ui::kProgramTitle);
  EXPECT_EQ(views_.boxes[0].icon, BoxIcon::Error);
  // Writing "Mailboxes.txt" ends the run.
  EXPECT_NE(views_.boxes[0].text.find("Cannot create file " + dest_ + "Mailboxes.txt"),
            std::string::npos)
      << views_.boxes[0].text;
  // The report file tells how the run ended.
  const std::string kept = testing_support::ReadFile(dest_ + "Migration report.txt");
  EXPECT_NE(kept.find("\r\nThe migration ended with an error: Cannot create file " + dest_ +
                      "Mailboxes.txt"),
            std::string::npos)
      << kept;

  // The next run goes ahead.
  logic_.DestFolderChanged(temp_ / NativePath("Other36"));
  Convert();
  EXPECT_EQ(views_.boxes.back().text, "Migration completed!");
  EXPECT_TRUE(logic_.MainWindowEnabled());
}

// The Done box says how the run went: a failed mailbox under the warning
// icon, no mail at all under the error icon, a run again with nothing new
// under the information icon.
TEST_F(WindowLogic, TheDoneBoxSaysWhatFailedAndWhenNothingWasConverted) {
  MakeInstallation(4);
  const std::string damaged = source_ + NativePath("Mail/Damaged.trm");
  testing_support::WriteFile(damaged, "not a database file");
  Convert();
  ASSERT_FALSE(views_.boxes.empty());
  EXPECT_EQ(views_.boxes.back().caption, "Done");
  EXPECT_EQ(views_.boxes.back().icon, BoxIcon::Warning);
  EXPECT_EQ(
      views_.boxes.back().text.rfind("Not everything was converted: the mailbox Damaged.trm (", 0),
      0u)
      << views_.boxes.back().text;
  EXPECT_NE(views_.boxes.back().text.find("\n\nMigration completed!"), std::string::npos);

  // Again, with the damaged mailbox gone: every mailbox was converted before.
  platform::DeleteFile(damaged);
  Convert();
  EXPECT_EQ(views_.boxes.back().icon, BoxIcon::Information);
  EXPECT_EQ(views_.boxes.back().text,
            "Nothing new to convert: 2 mailboxes were converted by an earlier run.\n\n"
            "Migration completed!");

  // The chosen account's folder cannot be made: no mail.
  views_.onChooseAccount = [](const std::vector<std::string>&) { return 1; };  // Home
  logic_.DestFolderChanged(temp_ / NativePath("Other36"));
  testing_support::MakeFolders(temp_ / NativePath("Other36/Mail"));
  testing_support::WriteFile(temp_ / NativePath("Other36/Mail/Home"), "in the way");
  Convert();
  EXPECT_EQ(views_.boxes.back().icon, BoxIcon::Error);
  EXPECT_EQ(views_.boxes.back().text.rfind("No mail was converted: ", 0), 0u)
      << views_.boxes.back().text << views_.boxes.back().details;
}

// A wrong password is asked again with a notice; the question's check box
// keeps the protection on the converted mailbox, and without it the mailbox
// is written unprotected.
TEST_F(WindowLogic, AWrongPasswordIsAskedAgainWithANoticeAndTheCheckBoxKeepsTheProtection) {
  MakeProtectedInstallation(4);
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not kept");
    logic_.DestFolderChanged(temp_ / NativePath(keep ? "Kept36" : "Open36"));
    views_.passwordQuestions.clear();
    views_.onPassword = [keep](const app::ui::PasswordQuestion& question) {
      const bool again = !question.notice.empty();
      return app::ui::PasswordAnswer{true, again ? "pass word" : "wrong", keep};
    };
    Convert();
    ASSERT_EQ(views_.passwordQuestions.size(), 2u);
    EXPECT_EQ(views_.passwordQuestions[0].notice, "");
    EXPECT_EQ(views_.passwordQuestions[1].notice, app::ui::kWrongPasswordNotice);
    EXPECT_EQ(views_.passwordQuestions[1].fileName, views_.passwordQuestions[0].fileName);
    ASSERT_TRUE(logic_.LastReport().has_value());
    EXPECT_EQ(logic_.LastReport()->mailboxesConverted, 1);
    EXPECT_EQ(logic_.LastReport()->unprotectedMailboxes.size(), keep ? 0u : 1u);
  }
}

// A password wrong at every try is asked three times, the later two with the
// notice; then that mailbox alone fails in an error box, and with no other
// mailbox the Done box says no mail was converted. A question cancelled
// after a wrong answer fails it as well.
TEST_F(WindowLogic, AMailboxWhosePasswordIsWrongAtEveryTryOrCancelledFails) {
  MakeProtectedInstallation(2);
  logic_.DestFolderChanged(dest_);
  views_.onPassword = [](const app::ui::PasswordQuestion&) {
    return app::ui::PasswordAnswer{true, "wrong", true};
  };
  Convert();

  ASSERT_EQ(views_.passwordQuestions.size(), 3u);
  for (size_t i = 0; i < views_.passwordQuestions.size(); ++i) {
    const app::ui::PasswordQuestion& question = views_.passwordQuestions[i];
    EXPECT_NE(question.fileName.find("Inbox.trm"), std::string::npos) << question.fileName;
    EXPECT_EQ(question.notice, i == 0 ? "" : app::ui::kWrongPasswordNotice) << i;
  }
  ASSERT_EQ(views_.boxes.size(), 2u);
  const auto& error = views_.boxes[0];
  EXPECT_EQ(error.caption, app::ui::kProgramTitle);
  EXPECT_EQ(error.icon, BoxIcon::Error);
  EXPECT_NE(error.text.find("has occured in ConvertMailbox ()"), std::string::npos) << error.text;
  const auto& done = views_.boxes[1];
  EXPECT_EQ(done.caption, "Done");
  EXPECT_EQ(done.icon, BoxIcon::Error);
  EXPECT_EQ(done.text.rfind("No mail was converted: ", 0), 0u) << done.text;
  EXPECT_TRUE(done.text.ends_with("\n\nMigration completed!")) << done.text;
  EXPECT_NE(done.details.find("Mailboxes failed: 1\n"), std::string::npos) << done.details;
  ASSERT_TRUE(logic_.LastReport().has_value());
  EXPECT_EQ(logic_.LastReport()->mailboxesConverted, 0);

  // A wrong password, then the question cancelled: asked twice, nothing converted.
  logic_.DestFolderChanged(temp_ / NativePath("Cancelled36/"));
  views_.passwordQuestions.clear();
  views_.boxes.clear();
  views_.onPassword = [](const app::ui::PasswordQuestion& question) {
    return question.notice.empty() ? app::ui::PasswordAnswer{true, "wrong", false}
                                   : app::ui::PasswordAnswer{false, "", false};
  };
  Convert();
  ASSERT_EQ(views_.passwordQuestions.size(), 2u);
  EXPECT_EQ(views_.passwordQuestions[1].notice, app::ui::kWrongPasswordNotice);
  ASSERT_FALSE(views_.boxes.empty());
  EXPECT_EQ(views_.boxes.back().icon, BoxIcon::Error);
  EXPECT_EQ(views_.boxes.back().text.rfind("No mail was converted: ", 0), 0u)
      << views_.boxes.back().text;
  ASSERT_TRUE(logic_.LastReport().has_value());
  EXPECT_EQ(logic_.LastReport()->mailboxesConverted, 0);
}

// Folders a run refuses: an error box with the program's caption, and the
// main window exactly as it was, with nothing started and nothing written.
TEST_F(WindowLogic, RefusedFoldersAreShownInAnErrorBoxAndTheWindowStaysAsItWas) {
  MakeInstallation(4);
  testing_support::MakeFolders(temp_ / "empty");
  const std::string installation = source_.substr(0, source_.size() - 1);  // as typed, no separator
  struct Case {
    std::string source;
    std::string dest;
    std::string named;     // the folder the message names
    bool destHeld = true;  // the code page holds what was typed as the destination
  };
  const Case cases[] = {
      {temp_ / "nothing", temp_ / "out", temp_ / "nothing"},
      {temp_ / "empty", temp_ / "out", temp_ / "empty"},
      {installation, installation, installation},
      {installation, temp_ / NativePath("Old35/Mail/New36"),
       temp_ / NativePath("Old35/Mail/New36")},
      {installation, temp_ / NativePath("Old35/New36"), temp_ / NativePath("Old35/New36")},
      // Typed with a character the code page lacks (a stand-in in its place).
      {installation, temp_ / "New?36", temp_ / "New?36", false},
      // Its parent is missing: refused before the account prompt.
      {installation, temp_ / NativePath("missing/New36"), temp_ / NativePath("missing/New36")},
      // Not full paths: they would land below whatever folder the program started in.
      {installation, "TR36", "TR36"},
      {installation, "   ", "   "},
      {"Old35", temp_ / "out", "Old35"},
#ifndef _WIN32
      {installation, app::ui::kDefaultDestFolder, app::ui::kDefaultDestFolder},
#endif
#ifdef __linux__
      // A folder where nothing can be created, whoever runs the tests.
      {installation, "/proc/vi36dova-dest", "its folder /proc cannot be written"},
#endif
  };
  // Boxes other than the start's, to see that they stay.
  logic_.SetConvertMail(false);
  logic_.SetConvertSignatures(false);
  const std::string tree = testing_support::ListTree(temp_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.dest);
    logic_.SourceFolderChanged(c.source);
    logic_.DestFolderChanged(c.dest, c.destHeld);
    views_.log.clear();
    views_.boxes.clear();

    logic_.ConvertClicked();
    views_.RunPending();  // whatever was posted has happened

    ASSERT_EQ(views_.boxes.size(), 1u);
    EXPECT_EQ(views_.boxes[0].caption, app::ui::kProgramTitle);
    EXPECT_EQ(views_.boxes[0].icon, BoxIcon::Error);
    EXPECT_NE(views_.boxes[0].text.find(c.named), std::string::npos) << views_.boxes[0].text;
    EXPECT_EQ(views_.log, std::vector<std::string>{"box " + std::string(app::ui::kProgramTitle) +
                                                   ": " + views_.boxes[0].text});
    EXPECT_FALSE(logic_.Running());
    EXPECT_TRUE(logic_.MainWindowEnabled());
    EXPECT_TRUE(logic_.ConvertEnabled());
    EXPECT_EQ(logic_.SourceFolder(), c.source);
    EXPECT_EQ(logic_.DestFolder(), c.dest);
    EXPECT_FALSE(logic_.Choices().convertMail);
    EXPECT_TRUE(logic_.Choices().convertAddressBook);
    EXPECT_FALSE(logic_.Choices().convertSignatures);
    EXPECT_FALSE(logic_.LastReport().has_value());
    EXPECT_TRUE(logic_.LastRun().SourceMailDir.empty());
    EXPECT_FALSE(logic_.LastRun().OptionsIni);
    EXPECT_EQ(testing_support::ListTree(temp_.Path()), tree);
  }
  EXPECT_FALSE(fs::exists("TR36"));
  EXPECT_FALSE(fs::exists(app::ui::kDefaultDestFolder));

  // Folders a run accepts start it from the same window, "." and ".."
  // resolved as the command line resolves them.
  logic_.SourceFolderChanged(installation);
  logic_.DestFolderChanged(temp_ / NativePath("empty/../New36/./"));
  Convert();
  EXPECT_EQ(views_.boxes.back().text, "Migration completed!");
  EXPECT_EQ(logic_.SourceFolder(), source_);
  EXPECT_EQ(logic_.DestFolder(), dest_);
  EXPECT_FALSE(fs::exists(temp_ / NativePath("empty/Contacts.ini")));
  EXPECT_TRUE(fs::exists(dest_ + "Contacts.ini"));
  EXPECT_FALSE(fs::exists(dest_ + NativePath("Signatures/Work.sig")));
}

// Stop pressed at one stage of the run, answered with yes or no. The worker
// goes on while the view thread handles the press, except where it waits
// for the view's answer (the account prompt), so the checks hold wherever
// the stop takes effect.
struct StopCase {
  const char* stage;  // "progress shown", "account prompt", "mailbox started"
  bool yes;
};

class StopAtEachStage : public WindowLogic, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopAtEachStage, StopsSoundlyOrGoesOn) {
  const StopCase c = GetParam();
  constexpr int kMessages = 3000;
  MakeInstallation(kMessages);
  const std::string stage = c.stage;
  bool clicked = false;
  const auto click = [&] {
    if (clicked) return;
    clicked = true;
    logic_.StopClicked();
  };
  if (stage == "progress shown") views_.onOpenProgress = click;
  if (stage == "account prompt") {
    views_.onChooseAccount = [&](const std::vector<std::string>&) {
      click();
      return 0;
    };
  }
  if (stage == "mailbox started") {
    views_.onProgress = [&](const app::ui::ProgressState& s) {
      if (!s.mailbox.empty()) click();
    };
  }
  views_.onAskYesNo = [&](const std::string&) { return c.yes; };
  Convert();

  ASSERT_TRUE(clicked);
  ASSERT_EQ(views_.questions.size(), 1u);
  EXPECT_EQ(views_.questions[0], std::string(app::ui::kProgramTitle) + ": Stop the migration?");
  ASSERT_TRUE(logic_.LastReport().has_value());
  const mail::RunReport& report = *logic_.LastReport();
  EXPECT_EQ(report.stopped, c.yes);
  EXPECT_TRUE(logic_.MainWindowEnabled());
  EXPECT_EQ(views_.boxes.back().caption, "Done");
  EXPECT_EQ(views_.boxes.back().details.find("The migration was stopped") == 0, c.yes);
  EXPECT_EQ(views_.closes, 0);

  // What was converted is sound and is what the report says.
  const WrittenMailboxes written = ReadWrittenMailboxes(dest_ + "Mail");
  EXPECT_EQ(written.items, report.messagesConverted);
  EXPECT_EQ(written.emptyItems, 0);
  const int mailboxes = written.mailboxes;
  // A stop during the mail skips the address book and the signatures.
  EXPECT_EQ(fs::exists(dest_ + "Contacts.ini"), !c.yes);
  EXPECT_EQ(fs::exists(dest_ + NativePath("Signatures/Work.sig")), !c.yes);
  if (!c.yes) {
    EXPECT_EQ(report.messagesConverted, kMessages);
  } else if (stage == "mailbox started") {
    // Stopped within or right after the first mailbox: the second is untouched.
    EXPECT_EQ(mailboxes, 1);
    EXPECT_GT(report.messagesConverted, 0);
    EXPECT_LT(report.messagesConverted, kMessages);
  } else {
    // Stopped before the first mailbox.
    EXPECT_EQ(mailboxes, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, StopAtEachStage,
                         ::testing::Values(StopCase{"progress shown", true},
                                           StopCase{"mailbox started", true},
                                           StopCase{"mailbox started", false},
                                           StopCase{"account prompt", true}),
                         [](const auto& info) {
                           std::string name = info.param.stage;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name + (info.param.yes ? "_yes" : "_no");
                         });

// Closing the main window during a run asks as Stop does; on yes the run
// stops, shows its report and the window closes after it.
TEST_F(WindowLogic, ClosingDuringTheRunAsksAndClosesAfterTheReport) {
  MakeInstallation(3000);
  EXPECT_TRUE(logic_.CloseRequested());  // no run: closes at once
  int answered = 0;
  views_.onAskYesNo = [&](const std::string&) { return ++answered == 2; };
  views_.onOpenProgress = [&] {
    EXPECT_FALSE(views_.mainWindowEnabled);  // its controls; the close box answers
    EXPECT_FALSE(logic_.CloseRequested());   // answered no: the run goes on
    EXPECT_FALSE(logic_.CloseRequested());   // answered yes
  };
  views_.onMessageBox = [&](const app::ui::MessageBoxRequest&) { EXPECT_EQ(views_.closes, 0); };
  Convert();

  EXPECT_EQ(answered, 2);
  // The question Stop asks.
  EXPECT_EQ(views_.questions, std::vector<std::string>(2, "VI36Dova: Stop the migration?"));
  EXPECT_EQ(views_.closes, 1);
  EXPECT_EQ(views_.log.back(), "close main window");
  ASSERT_TRUE(logic_.LastReport().has_value());
  EXPECT_TRUE(logic_.LastReport()->stopped);
  EXPECT_EQ(views_.boxes.back().caption, "Done");
}

// A box about a failed mailbox closes in the middle of the run: Stop still
// asks and stops the run (only the Done box ends what there is to stop).
TEST_F(WindowLogic, StopAfterAFailedMailboxsBoxStillAsksAndStops) {
  MakeInstallation(3000);
  testing_support::WriteFile(source_ + NativePath("Mail/Damaged.trm"), "not a database file");
  bool clicked = false;
  views_.onMessageBox = [&](const app::ui::MessageBoxRequest& box) {
    if (box.icon != BoxIcon::Error || clicked) return;
    clicked = true;
    // Runs after the box has closed, while the worker goes on.
    views_.Post([&] { logic_.StopClicked(); });
  };
  views_.onAskYesNo = [](const std::string&) { return true; };
  Convert();

  ASSERT_TRUE(clicked);
  ASSERT_EQ(views_.questions.size(), 1u);
  ASSERT_TRUE(logic_.LastReport().has_value());
  EXPECT_TRUE(logic_.LastReport()->stopped);
  EXPECT_EQ(views_.boxes.back().caption, "Done");
}

// Between the Done box closing and the run's end reaching the window, a
// close (Esc, the close box) asks nothing: the window closes once the run
// has ended.
TEST_F(WindowLogic, ClosingRightAfterTheDoneBoxClosesWithoutAsking) {
  MakeInstallation(6);
  bool closeAsked = false;
  views_.onMessageBox = [&](const app::ui::MessageBoxRequest& box) {
    if (box.caption != "Done") return;
    // Runs after the box has closed, before the worker's end is handed over.
    views_.Post([&] {
      closeAsked = true;
      EXPECT_TRUE(logic_.Running());
      EXPECT_FALSE(logic_.CloseRequested());
      EXPECT_EQ(views_.closes, 0);
    });
  };
  Convert();

  EXPECT_TRUE(closeAsked);
  EXPECT_TRUE(views_.questions.empty());
  EXPECT_EQ(views_.closes, 1);
  ASSERT_TRUE(logic_.LastReport().has_value());
  EXPECT_FALSE(logic_.LastReport()->stopped);
}

// Progress reaches the view a few dozen times a second at most, however
// many messages the run converts, and the run never waits for it.
TEST_F(WindowLogic, ProgressIsHandedOverAtMostAboutThirtyTimesASecond) {
  constexpr int kMessages = 6000;
  MakeInstallation(kMessages);
  const auto start = std::chrono::steady_clock::now();
  Convert();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(logic_.LastReport()->messagesConverted, kMessages);
  // Once per interval, plus the forced ones: each mailbox's start and end.
  const double allowed = seconds / 0.033 + 2 * 2 + 2;
  EXPECT_LE(static_cast<double>(views_.progress.size()), allowed)
      << views_.progress.size() << " refreshes in " << seconds << " s";
  EXPECT_LT(views_.progress.size(), static_cast<size_t>(kMessages) / 10);
}

// The logic can go away while the run waits for an answer that never comes.
TEST(WindowLogicLifetime, DestroyedWhileTheRunWaitsForAnAnswer) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 4;
  options.mailboxes = 1;
  sample::WriteInstallation(temp / NativePath("Old35/"), options);
  FakeViews views;
  views.answerAccount = false;
  {
    MainWindowLogic logic(views);
    logic.SourceFolderChanged(temp / NativePath("Old35/"));
    logic.DestFolderChanged(temp / NativePath("New36/"));
    logic.ConvertClicked();
    views.RunUntil([&] { return static_cast<bool>(views.pendingAccount); });
  }
  // The run was stopped before any mailbox, and what it posted on its way
  // out, or an answer that comes late, reaches nothing.
  const size_t logged = views.log.size();
  views.pendingAccount(0);
  views.RunPending();
  EXPECT_EQ(views.log.size(), logged);
  EXPECT_TRUE(views.boxes.empty());
  EXPECT_EQ(ReadWrittenMailboxes(temp / NativePath("New36/")).items, 0);
}

TEST(ReportText, HoldsEveryFactOfTheReportOneLineEach) {
  mail::RunReport report;
  report.stopped = true;
  report.destinationAccount = "Work";
  report.mailboxesConverted = 2;
  report.messagesConverted = 1234;
  report.mailboxFailures.push_back({"/old/Mail/Bad.trm", "Stream read error"});
  report.missingAttachments.emplace_back("/old/Attachments/a.doc", 3);
  const std::string text = app::ui::ReportText(report);
  EXPECT_EQ(text,
            "The migration was stopped before its end.\n"
            "Destination account: Work\n"
            "Mailboxes converted: 2 (1234 messages)\n"
            "Mailboxes failed: 1\n"
            "  /old/Mail/Bad.trm: Stream read error\n"
            "Attachment files not found: 1\n"
            "  /old/Attachments/a.doc (3 messages)\n");

  // One of a kind is said in the singular.
  mail::RunReport single;
  single.mailboxesConverted = 1;
  single.mailboxesResumed = 1;
  single.messagesConverted = 2;
  single.messagesContinued = 1;
  single.messagesConvertedBefore = 1;
  single.missingAttachments.emplace_back("/old/Attachments/b.doc", 1);
  EXPECT_EQ(app::ui::ReportText(single),
            "Mailboxes converted: 1 (1 message)\n"
            "Mailboxes continued where an earlier run left off: 1 (1 message, after 1 converted "
            "before)\n"
            "Mailboxes failed: 0\n"
            "Attachment files not found: 1\n"
            "  /old/Attachments/b.doc (1 message)\n");
}

}  // namespace
