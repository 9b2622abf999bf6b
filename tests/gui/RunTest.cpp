// Migration runs started from the main window, and the windows' side of a
// run: message boxes, the progress window, the account prompt and the
// password dialog. Every modal dialog is answered by a script.
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/qt/QtViews.h"
#include "app/qt/TfrmDestAccountPrompt.h"
#include "app/qt/TfrmMailConvProgress.h"
#include "app/qt/TfrmMain.h"
#include "app/ui/ReportText.h"
#include "app/qt/controls/TComboBoxEx.h"
#include "app/qt/controls/TEdit97.h"
#include "app/qt/controls/TfraFolderPathEdit.h"
#include "gui/DialogScript.h"
#include "gui/GuiTestSupport.h"
#include "support/TempFolder.h"

using app::QtViews;
using app::TfrmDestAccountPrompt;
using app::TfrmMailConvProgress;
using app::TfrmMain;
using gui_test::DialogScript;

namespace {

// The visible progress window, if any.
TfrmMailConvProgress* VisibleProgressWindow() {
  // Searched by type among all top-level windows, without going through the main window, so it
  // also shows that none is left once a run has ended. A hidden one does not count.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* progress = qobject_cast<TfrmMailConvProgress*>(window)) {
      if (progress->isVisible()) return progress;
    }
  }
  return nullptr;
}

// Waits until the window's run has ended, its last box closed.
bool RunEnds(const TfrmMain& window) {
  // qWaitFor() processes events while it polls, and the run needs them to get on. After 60 seconds
  // it gives up with false, so a stuck run fails its test. It is also true at once when no run was
  // started, so callers check for the results as well.
  return QTest::qWaitFor([&] { return !window.Logic().Running(); }, 60000);
}

// False for a missing path and for a plain file alike.
bool IsFolder(const QString& path) {
  return QFileInfo(path).isDir();
}

}  // namespace

class RunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { gui_test::UseProgramLook(); }

  void convertWithNoBoxTickedStillBuildsTheDestination() {
    QTemporaryDir temp;
    const QString source = temp.path() + QStringLiteral("/Old35");
    const QString dest = temp.path() + QStringLiteral("/New36");
    QVERIFY(QDir().mkpath(source));
    testing_support::WriteFile(source.toStdString() + "/TR35_Options.ini", "");  // an installation
    DialogScript script;
    TfrmMain window(script);
    window.fraSource->edtSaveTo->setText(source);
    window.fraDest->edtSaveTo->setText(dest + QLatin1Char('/'));
    for (QCheckBox* box :
         {window.chkConvertMail, window.chkConvertAddressBook, window.chkConvertSignatures}) {
      box->setChecked(false);
    }
    QVERIFY(gui_test::ShowAndWait(window, true));
    QSignalSpy destChanges(window.fraDest->edtSaveTo, &QLineEdit::textChanged);

    QTest::mouseClick(window.btnConvert, Qt::LeftButton);
    QVERIFY(window.Logic().Running());
    QVERIFY(!window.isEnabled());
    QVERIFY(RunEnds(window));

    // The texts end with the separator, written back only where missing.
    QCOMPARE(window.fraSource->edtSaveTo->text(), source + QLatin1Char('/'));
    QCOMPARE(destChanges.count(), 0);
    QVERIFY(window.btnConvert->isEnabled());
    for (const char* folder : {"", "Mail", "Contacts", "Signatures", "Temp"}) {
      QVERIFY2(IsFolder(dest + QLatin1Char('/') + QString::fromLatin1(folder)), folder);
    }
    QCOMPARE(script.History().size(), size_t{1});
    const DialogScript::Shown& done = script.History().front();
    QCOMPARE(done.kind, QStringLiteral("message"));
    QCOMPARE(done.caption, QStringLiteral("Done"));
    QCOMPARE(done.text, QStringLiteral("Migration completed!"));
    QCOMPARE(done.icon, QMessageBox::Information);
    QVERIFY(window.isEnabled());
    QCOMPARE(window.LastRun().ConvertMail, false);
    QCOMPARE(window.LastRun().SourceMailDir, (source + QStringLiteral("/Mail/")).toStdString());
    QVERIFY(window.LastRun().OptionsIni == nullptr);

    // A second run into the same destination goes through without a word.
    QTest::keyClick(&window, Qt::Key_Return);
    QVERIFY(RunEnds(window));
    QCOMPARE(script.Messages().size(), size_t{2});
    QCOMPARE(script.Messages().back().text, QStringLiteral("Migration completed!"));
  }

  // With mail ticked the progress window comes up and the prompt asks for
  // the account while the main window takes no input.
  void convertAsksForTheDestinationAccount() {
    QTemporaryDir temp;
    const std::string source = temp.path().toStdString() + "/Old35/";
    const std::string dest = temp.path().toStdString() + "/New36/";
    // A mail folder without mailboxes.
    QVERIFY(QDir().mkpath(QString::fromStdString(source + "Mail")));
    testing_support::WriteFile(
        source + "TR35_Accounts.ini",
        "[Home]\r\nEmail=me@home.example\r\n[Work]\r\nEmail=me@work.example\r\n");
    DialogScript script;
    TfrmMain window(script);
    window.fraSource->edtSaveTo->setText(QString::fromStdString(source));
    window.fraDest->edtSaveTo->setText(QString::fromStdString(dest));
    window.chkConvertAddressBook->setChecked(false);
    window.chkConvertSignatures->setChecked(false);
    QVERIFY(gui_test::ShowAndWait(window, true));
    bool prompted = false;
    script.Then([&](QDialog& dialog) {
      prompted = true;
      auto* prompt = qobject_cast<TfrmDestAccountPrompt*>(&dialog);
      QVERIFY(prompt != nullptr);
      QVERIFY(!window.isEnabled());
      TfrmMailConvProgress* progress = VisibleProgressWindow();
      QVERIFY(progress != nullptr);
      QCOMPARE(progress->lblSourceFolder->text(), QString::fromStdString(source));
      QCOMPARE(progress->lblDestFolder->text(), QString::fromStdString(dest));
      QCOMPARE(progress->lblMailbox->text(), QStringLiteral("Processing mailbox ??"));
      QCOMPARE(progress->lblProgress->text(), QStringLiteral("(?? out of ?? messages)"));
      gui_test::SaveScreenshot(*progress, QStringLiteral("progress-window-at-start"));

      QCOMPARE(prompt->cboAccounts->count(), 2);
      QCOMPARE(prompt->cboAccounts->itemText(0), QStringLiteral("Home"));
      QCOMPARE(prompt->cboAccounts->itemText(1), QStringLiteral("Work"));
      QCOMPARE(prompt->cboAccounts->ImgIndexes(), QStringList({"1", "1"}));
      QCOMPARE(prompt->cboAccounts->currentIndex(), 0);
      prompt->show();
      QVERIFY(QTest::qWaitForWindowExposed(prompt));
      gui_test::SaveScreenshot(*prompt, QStringLiteral("account-prompt"));
      QTest::mouseClick(prompt->btnProceed, Qt::LeftButton);
    });

    QTest::mouseClick(window.btnConvert, Qt::LeftButton);
    QVERIFY(RunEnds(window));

    QVERIFY(prompted);
    QCOMPARE(script.Unanswered(), 0);
    QVERIFY(VisibleProgressWindow() == nullptr);
    QVERIFY(window.isEnabled());
    QVERIFY(QFileInfo::exists(QString::fromStdString(dest + "Mail/Home/Settings.ini")));
    QVERIFY(QFileInfo::exists(QString::fromStdString(dest + "Mail/Work/Settings.ini")));
    // No mailbox to convert: the Done box says so under the error icon.
    QCOMPARE(script.Messages().size(), size_t{1});
    QCOMPARE(script.Messages().front().caption, QStringLiteral("Done"));
    QCOMPARE(script.Messages().front().icon, QMessageBox::Critical);
    QCOMPARE(script.Messages().front().text,
             QStringLiteral("No mail was converted: no mailbox was found in the 3.5 mail "
                            "folder.\n\nMigration completed!"));
  }

  // An error that ends the run (the window logic has the case): shown in a
  // box, no completion message, the main window usable again and the
  // progress window gone.
  void anErrorEndingTheRunIsShownAndTheWindowComesBack() {
    QTemporaryDir temp;
    const std::string source = temp.path().toStdString() + "/Old35/";
    for (const char* folder : {"Mail", "Contacts", "Signatures"}) {
      QVERIFY(QDir().mkpath(QString::fromStdString(source + folder)));
    }
    testing_support::WriteFile(source + "TR35_Accounts.ini", "[Home]\r\nEmail=me@home.example\r\n");
    // A folder stands where "Mailboxes.txt" is to be written.
    QVERIFY(QDir().mkpath(temp.path() + QStringLiteral("/New36/Mailboxes.txt")));
    DialogScript script;
    TfrmMain window(script);
    window.fraSource->edtSaveTo->setText(QString::fromStdString(source));
    window.fraDest->edtSaveTo->setText(temp.path() + QStringLiteral("/New36"));
    QVERIFY(gui_test::ShowAndWait(window, true));

    QTest::mouseClick(window.btnConvert, Qt::LeftButton);
    QVERIFY(RunEnds(window));

    QVERIFY(window.isEnabled());
    QVERIFY(VisibleProgressWindow() == nullptr);
    QCOMPARE(script.Messages().size(), size_t{1});
    const DialogScript::Shown error = script.Messages().front();
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.caption, QtViews::ProgramTitle());
    // Writing "Mailboxes.txt" ends the run.
    QVERIFY2(error.text.startsWith(QStringLiteral("Cannot create file ") + temp.path() +
                                   QStringLiteral("/New36/Mailboxes.txt")),
             qPrintable(error.text));
    QVERIFY(window.LastRun().OptionsIni == nullptr);
    // That the next run goes ahead is the window logic's case.
  }

  // The folders a run refuses are the window logic's cases; here, that the
  // refusal is shown in an error box and leaves the window as it was, usable
  // at once, its edits and boxes untouched.
  void refusedFoldersLeaveTheWindowAsItWas() {
    QTemporaryDir temp;
    const QString source = temp.path() + QStringLiteral("/Old35");  // no installation
    const QString dest = temp.path() + QStringLiteral("/New36");
    QVERIFY(QDir().mkpath(source));
    DialogScript script;
    TfrmMain window(script);
    window.chkConvertAddressBook->setChecked(false);
    QVERIFY(gui_test::ShowAndWait(window, true));
    window.fraSource->edtSaveTo->setText(source);
    window.fraDest->edtSaveTo->setText(dest);
    QSignalSpy sourceChanges(window.fraSource->edtSaveTo, &QLineEdit::textChanged);
    QSignalSpy destChanges(window.fraDest->edtSaveTo, &QLineEdit::textChanged);

    QTest::mouseClick(window.btnConvert, Qt::LeftButton);
    QVERIFY(!window.Logic().Running());

    const auto shown = script.Messages();
    QCOMPARE(shown.size(), size_t{1});
    QCOMPARE(shown.back().caption, QtViews::ProgramTitle());
    QCOMPARE(shown.back().icon, QMessageBox::Critical);
    QVERIFY2(shown.back().text.contains(source), qPrintable(shown.back().text));
    QVERIFY(window.isEnabled());
    QVERIFY(window.btnConvert->isEnabled());
    QCOMPARE(sourceChanges.count(), 0);
    QCOMPARE(destChanges.count(), 0);
    QCOMPARE(window.fraSource->edtSaveTo->text(), source);
    QCOMPARE(window.fraDest->edtSaveTo->text(), dest);
    QVERIFY(window.chkConvertMail->isChecked());
    QVERIFY(!window.chkConvertAddressBook->isChecked());
    QVERIFY(window.chkConvertSignatures->isChecked());
    QVERIFY(VisibleProgressWindow() == nullptr);
    QVERIFY(!IsFolder(dest));
    QVERIFY(QDir(source).isEmpty());
  }

  void promptKeepsTheRowSelectedWhenClosed_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Proceed") << QStringLiteral("proceed") << int(QDialog::Accepted);
    QTest::newRow("Enter") << QStringLiteral("enter") << int(QDialog::Accepted);
    // The close box rejects the dialog, yet the selected row is still the answer: closing is no
    // way to cancel the choice.
    QTest::newRow("close box") << QStringLiteral("close") << int(QDialog::Rejected);
  }

  void promptKeepsTheRowSelectedWhenClosed() {
    QFETCH(QString, how);
    QFETCH(int, result);
    DialogScript script;
    TfrmMain mainWindow(script);
    QtViews& ui = mainWindow.Views();
    int closedWith = -1;
    script.Then([&](QDialog& dialog) {
      auto& prompt = static_cast<TfrmDestAccountPrompt&>(dialog);
      prompt.show();
      QVERIFY(QTest::qWaitForWindowExposed(&prompt));
      prompt.cboAccounts->setCurrentIndex(2);
      // Esc does nothing: there is no cancel button.
      QTest::keyClick(&prompt, Qt::Key_Escape);
      QVERIFY(prompt.isVisible());
      if (how == QLatin1String("proceed")) {
        QTest::mouseClick(prompt.btnProceed, Qt::LeftButton);
      } else if (how == QLatin1String("enter")) {
        QTest::keyClick(prompt.cboAccounts, Qt::Key_Return);
      } else {
        prompt.close();
      }
      QVERIFY(!prompt.isVisible());
      closedWith = prompt.result();
    });
    int chosen = -9;
    ui.ChooseAccount({"Home", "Work", "Club"}, [&](int row) { chosen = row; });
    QCOMPARE(chosen, 2);
    QCOMPARE(closedWith, result);
  }

  void promptWithoutAccountsChoosesNone() {
    DialogScript script;
    TfrmMain mainWindow(script);
    QtViews& ui = mainWindow.Views();
    script.Then([](QDialog& dialog) { dialog.accept(); });
    int chosen = -9;
    ui.ChooseAccount({}, [&](int row) { chosen = row; });
    QCOMPARE(chosen, -1);
  }

  void progressWindowShowsTheMailboxAndTheCount() {
    TfrmMain mainWindow;
    QtViews& ui = mainWindow.Views();
    ui.OpenProgressWindow("/home/me/TR35/", "/home/me/TR36/");
    TfrmMailConvProgress* progress = ui.frmMailConvProgress();
    QVERIFY(progress != nullptr);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->windowTitle(), QStringLiteral("Mail conversion progress"));
    QCOMPARE(progress->size(), QSize(459, 138));
    QCOMPARE(progress->lblSourceFolder->text(), QStringLiteral("/home/me/TR35/"));
    QCOMPARE(progress->lblDestFolder->pos(), QPoint(80, 28));
    QCOMPARE(progress->pb->geometry(), QRect(9, 76, 424, 16));
    QCOMPARE(progress->pb->value(), 0);

    ui.ShowProgress({"/home/me/TR35/Mail/Inbox.trm", 120, 2, "3 of 120 messages"});
    QCOMPARE(progress->lblMailbox->text(), QStringLiteral("/home/me/TR35/Mail/Inbox.trm"));
    QCOMPARE(progress->lblMailbox->size(), progress->lblMailbox->sizeHint());
    QCOMPARE(progress->lblProgress->text(), QStringLiteral("3 of 120 messages"));
    QCOMPARE(progress->lblProgress->size(), progress->lblProgress->sizeHint());
    QCOMPARE(progress->pb->maximum(), 120);
    QCOMPARE(progress->pb->value(), 2);
    gui_test::SaveScreenshot(*progress, QStringLiteral("progress-window"));

    // The next mailbox replaces name, count and bar in one picture.
    ui.ShowProgress({"/home/me/TR35/Mail/Inbox.trm", 120, 120, "120 of 120 messages"});
    QCOMPARE(progress->pb->value(), 120);
    ui.ShowProgress({"/home/me/TR35/Mail/Sent.trm", 50, 0, "0 of 50 messages"});
    QCOMPARE(progress->lblMailbox->text(), QStringLiteral("/home/me/TR35/Mail/Sent.trm"));
    QCOMPARE(progress->lblProgress->text(), QStringLiteral("0 of 50 messages"));
    QCOMPARE(progress->pb->maximum(), 50);
    QCOMPARE(progress->pb->value(), 0);

    // An empty mailbox shows an empty bar, not a busy one.
    ui.ShowProgress({"/home/me/TR35/Mail/Empty.trm", 0, 0, ""});
    QCOMPARE(progress->lblProgress->text(), QStringLiteral("0 of 50 messages"));
    QCOMPARE(progress->pb->value(), 0);
    QVERIFY(progress->pb->maximum() > progress->pb->minimum());

    // A long path runs past the panel, which clips it.
    const std::string longPath = "/home/me/" + std::string(120, 'x') + "/";
    ui.ShowProgress({longPath + "Inbox.trm", 1, 0, "1 of 1 messages"});
    QVERIFY(progress->lblMailbox->geometry().right() > progress->Panel1->width());
    QCOMPARE(progress->lblMailbox->parentWidget(), progress->Panel1);
    gui_test::SaveScreenshot(*progress, QStringLiteral("progress-window-long-path"));

    QPointer<TfrmMailConvProgress> guard(progress);
    ui.CloseProgressWindow();
    QVERIFY(guard.isNull());
    QCOMPARE(ui.frmMailConvProgress(), nullptr);
  }

  // A progress update is painted in one pass: the bar repaints at once when
  // it moves, and the new count text is painted with it, not in a pass of
  // its own after the update.
  void progressUpdateIsPaintedInOnePass() {
    TfrmMain mainWindow;
    QtViews& ui = mainWindow.Views();
    ui.OpenProgressWindow("/home/me/TR35/", "/home/me/TR36/");
    TfrmMailConvProgress* progress = ui.frmMailConvProgress();
    QVERIFY(progress != nullptr);
    // A window that is not exposed gets no paint events, and the counts below would stay at zero.
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    // The first update sets the mailbox and the range of 1000, and its paints are worked off
    // before counting starts. The updates in the loop then change only the position and the count
    // text.
    ui.ShowProgress({"/home/me/TR35/Mail/Inbox.trm", 1000, 10, "11 of 1000 messages"});
    QCoreApplication::processEvents();

    // A local class cannot carry Q_OBJECT and needs none here, as it only overrides a virtual
    // function.
    struct Paints : QObject {
      QWidget* label = nullptr;
      int labelPaints = 0;
      int all = 0;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
          ++all;
          if (watched == label) ++labelPaints;
        }
        // False passes the event on, so the widgets are painted as usual while being counted.
        return false;
      }
    } paints;
    paints.label = progress->lblProgress;
    progress->installEventFilter(&paints);
    // An event filter sees only the objects it is installed on, not their children, so each child
    // needs it too.
    for (QWidget* child : progress->findChildren<QWidget*>()) child->installEventFilter(&paints);

    // Steps of at least 300 out of 1000 move the bar by many pixels, so each update has something
    // to repaint. The last, 999, gives the text "1000 of 1000 messages".
    for (const int position : {300, 600, 999}) {
      const std::string text = std::to_string(position + 1) + " of 1000 messages";
      const int labelBefore = paints.labelPaints;
      ui.ShowProgress({"/home/me/TR35/Mail/Inbox.trm", 1000, position, text});
      QCOMPARE(progress->lblProgress->text(), QString::fromStdString(text));
      // No events were processed since the update, so a higher count means that the label was
      // painted inside ShowProgress() itself.
      QVERIFY2(paints.labelPaints > labelBefore, "the count text waits for a pass of its own");
      const int afterUpdate = paints.all;
      QCoreApplication::processEvents();
      // Processing events now adds no paint to any widget of the window: the update left nothing
      // waiting.
      QCOMPARE(paints.all, afterUpdate);
    }
  }

  void passwordDialogHidesWhatIsTyped_data() {
    QTest::addColumn<bool>("give");
    QTest::newRow("given") << true;
    QTest::newRow("cancelled") << false;
  }

  void passwordDialogHidesWhatIsTyped() {
    QFETCH(bool, give);
    DialogScript script;
    TfrmMain mainWindow(script);
    QtViews& ui = mainWindow.Views();
    script.Then([&](QDialog& dialog) {
      auto* input = qobject_cast<QInputDialog*>(&dialog);
      QVERIFY(input != nullptr);
      QCOMPARE(input->textEchoMode(), QLineEdit::Password);
      QVERIFY(input->labelText().contains(QStringLiteral("Inbox.trm")));
      input->show();
      QVERIFY(QTest::qWaitForWindowExposed(input));
      QTest::keyClicks(input->findChild<QLineEdit*>(), QStringLiteral("s3cret"));
      // The keep-protection box, unticked, between the edit and the buttons.
      auto* keep = input->findChild<QCheckBox*>();
      QVERIFY(keep != nullptr);
      QVERIFY(keep->isVisible());
      QVERIFY(!keep->isChecked());
      QVERIFY(keep->y() > input->findChild<QLineEdit*>()->geometry().bottom());
      QVERIFY(keep->geometry().bottom() < input->findChild<QDialogButtonBox*>()->y());
      keep->setChecked(true);
      gui_test::SaveScreenshot(*input, QStringLiteral("password-dialog"));
      if (give) {
        input->accept();
      } else {
        input->reject();
      }
    });
    app::ui::PasswordAnswer answer;
    answer.given = !give;
    ui.AskPassword({"/home/me/TR35/Mail/Inbox.trm", {}},
                   [&](app::ui::PasswordAnswer given) { answer = std::move(given); });
    QCOMPARE(answer.given, give);
    QCOMPARE(answer.password, give ? std::string("s3cret") : std::string());
    QCOMPARE(answer.keepProtection, give);
  }

  void boxesCarryTheirCaptionsIconsAndDetails() {
    DialogScript script;
    TfrmMain mainWindow(script);
    QtViews& ui = mainWindow.Views();
    int closed = 0;
    ui.ShowMessageBox({"'Stream read error' has occured in ConvertMailbox ()",
                       app::ui::kProgramTitle,
                       app::ui::BoxIcon::Error,
                       {}},
                      [&] { ++closed; });
    ui.ShowMessageBox({"Migration completed!", "Done", app::ui::BoxIcon::Information,
                       "Mailboxes converted: 2 (30 messages)\n"},
                      [&] { ++closed; });
    QCOMPARE(closed, 2);
    const auto shown = script.Messages();
    QCOMPARE(shown.size(), size_t{2});
    QCOMPARE(shown[0].caption, QtViews::ProgramTitle());
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QVERIFY(shown[0].details.isEmpty());
    QCOMPARE(shown[1].caption, QStringLiteral("Done"));
    QCOMPARE(shown[1].icon, QMessageBox::Information);
    QCOMPARE(shown[1].details, QStringLiteral("Mailboxes converted: 2 (30 messages)\n"));

    // The stop question: Yes or No, answered by the script or No when none is left.
    script.Then([](QDialog& dialog) { dialog.done(QMessageBox::Yes); });
    std::vector<bool> answers;
    for (int i = 0; i < 2; ++i) {
      ui.AskYesNo("Stop the migration?", app::ui::kProgramTitle,
                  [&](bool yes) { answers.push_back(yes); });
    }
    QCOMPARE(answers, (std::vector<bool>{true, false}));
    QCOMPARE(script.History().back().kind, QStringLiteral("question"));
    QCOMPARE(script.History().back().icon, QMessageBox::Question);
  }

  // Without a script the box runs its own modal loop and the callback comes
  // once the user dismisses it; the details open below the text.
  void realMessageBoxWaitsForTheUser() {
    TfrmMain mainWindow;
    QVERIFY(gui_test::ShowAndWait(mainWindow));
    QtViews& ui = mainWindow.Views();
    QString seen;
    QString details;
    QTimer timer;
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      timer.stop();
      seen = box->text();
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();  // Show Details
      }
      QTextEdit* edit = nullptr;
      if (QTest::qWaitFor(
              [&] { return (edit = box->findChild<QTextEdit*>()) && edit->isVisible(); }, 5000)) {
        details = edit->toPlainText();
      }
      gui_test::SaveScreenshot(*box, QStringLiteral("done-box-with-details"));
      box->button(QMessageBox::Ok)->click();
    });
    timer.start();
    bool closed = false;
    mail::RunReport report;
    report.destinationAccount = "Work";
    report.mailboxesConverted = 2;
    report.messagesConverted = 120;
    report.missingAttachments.emplace_back("/home/me/TR35/Attachments/missing-0.doc", 1);
    report.missingAttachments.emplace_back("/home/me/TR35/Attachments/missing-50.doc", 1);
    ui.ShowMessageBox({"Migration completed!", "Done", app::ui::BoxIcon::Information,
                       app::ui::ReportText(report)},
                      [&] { closed = true; });
    QVERIFY(closed);
    QCOMPARE(seen, QStringLiteral("Migration completed!"));
    QVERIFY2(details.contains(QStringLiteral("missing-0.doc")), qPrintable(details));
  }
};

// The QApplication made here is shared by all tests of the program, so windows and dialogs have to
// be gone when a test ends.
QTEST_MAIN(RunTest)
#include "RunTest.moc"
