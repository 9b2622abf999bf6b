// Real runs of generated installations through the main window: the run
// goes on a worker while the windows stay painted, progress is painted a
// few dozen times a second rather than once a message, the account prompt's
// place is painted again after it closes, stopping half-way leaves a sound
// mailbox, and protected mailboxes ask for their password.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "SampleWriter.h"
#include "app/qt/QtViews.h"
#include "app/qt/TfrmDestAccountPrompt.h"
#include "app/qt/TfrmMailConvProgress.h"
#include "app/qt/TfrmMain.h"
#include "app/qt/controls/TComboBoxEx.h"
#include "app/qt/controls/TEdit97.h"
#include "app/qt/controls/TfraFolderPathEdit.h"
#include "gui/DialogScript.h"
#include "gui/GuiTestSupport.h"
#include "support/WrittenMailboxes.h"

using app::TfrmDestAccountPrompt;
using app::TfrmMailConvProgress;
using app::TfrmMain;
using gui_test::DialogScript;
using testing_support::ReadWrittenMailboxes;
using testing_support::WrittenMailboxes;

namespace {

// Counts the paint events of a window and its controls, with the painted
// rectangles in the window's coordinates.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& window) : window_(window) {
    window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
  }
  int paints = 0;
  std::vector<QRect> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      ++paints;
      const QRect rect = static_cast<QPaintEvent*>(event)->rect();
      painted.push_back(QRect(widget->mapTo(&window_, rect.topLeft()), rect.size()));
    }
    return false;
  }

 private:
  QWidget& window_;
};

TfrmMailConvProgress* VisibleProgressWindow() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* progress = qobject_cast<TfrmMailConvProgress*>(window)) {
      if (progress->isVisible()) return progress;
    }
  }
  return nullptr;
}

// A generated installation in a temporary folder, and the destination beside it.
struct Installation {
  Installation(int messages, int mailboxes, const std::string& password = {},
               bool international = false) {
    sample::SampleOptions options;
    options.messages = messages;
    options.mailboxes = mailboxes;
    options.bodyBytes = 200;
    options.attachments = true;
    options.password = password;
    options.international = international;
    sample::WriteInstallation(source, options);
  }
  QTemporaryDir temp;
  const std::string source = temp.path().toStdString() + "/Old35/";
  const std::string dest = temp.path().toStdString() + "/New36/";
};

// Starts a run of `source` into `dest` with only mail ticked and waits for its end.
bool RunThroughTheWindow(TfrmMain& window, const std::string& source, const std::string& dest) {
  window.fraSource->edtSaveTo->setText(QString::fromStdString(source));
  window.fraDest->edtSaveTo->setText(QString::fromStdString(dest));
  window.chkConvertAddressBook->setChecked(false);
  window.chkConvertSignatures->setChecked(false);
  if (!gui_test::ShowAndWait(window)) return false;
  QTest::mouseClick(window.btnConvert, Qt::LeftButton);
  if (!window.Logic().Running()) return false;
  return QTest::qWaitFor([&] { return !window.Logic().Running(); }, 120000);
}

}  // namespace

class ConversionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { gui_test::UseProgramLook(); }

  void realRunPaintsAFewDozenTimesASecondAndAfterThePrompt() {
    constexpr int kMessages = 6000;
    const Installation installation(kMessages, 2);
    const std::string& source = installation.source;
    const std::string& dest = installation.dest;

    DialogScript script;
    TfrmMain window(script);
    std::unique_ptr<PaintCounter> counter;
    QRect promptArea;
    int paintsBeforePromptClosed = 0;
    script.Then([&](QDialog& dialog) {
      auto* prompt = qobject_cast<TfrmDestAccountPrompt*>(&dialog);
      QVERIFY(prompt != nullptr);
      TfrmMailConvProgress* progress = VisibleProgressWindow();
      QVERIFY(progress != nullptr);
      QVERIFY(!window.isEnabled());
      counter = std::make_unique<PaintCounter>(*progress);
      prompt->show();
      QVERIFY(QTest::qWaitForWindowExposed(prompt));
      promptArea = QRect(progress->mapFromGlobal(prompt->geometry().topLeft()), prompt->size())
                       .intersected(progress->rect());
      prompt->cboAccounts->setCurrentIndex(1);
      QTest::mouseClick(prompt->btnProceed, Qt::LeftButton);
      paintsBeforePromptClosed = counter->paints;
    });
    // A picture of the progress window while the first mailbox is converted.
    QTimer snapshot;
    snapshot.setInterval(5);
    connect(&snapshot, &QTimer::timeout, [&] {
      TfrmMailConvProgress* progress = VisibleProgressWindow();
      if (progress == nullptr || progress->pb->value() < 1) return;
      snapshot.stop();
      gui_test::SaveScreenshot(*progress, QStringLiteral("progress-during-run"));
    });
    snapshot.start();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(RunThroughTheWindow(window, source, dest));
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;

    QCOMPARE(script.Unanswered(), 0);
    QVERIFY(counter != nullptr);
    QVERIFY(window.isEnabled());
    QVERIFY(VisibleProgressWindow() == nullptr);
    // The windows were painted while the run went on, where the prompt had
    // been among other places, but never once a message.
    QVERIFY(!promptArea.isEmpty());
    QVERIFY2(counter->paints > paintsBeforePromptClosed, "no paint after the prompt closed");
    const bool promptAreaPainted =
        std::any_of(counter->painted.begin() + paintsBeforePromptClosed, counter->painted.end(),
                    [&](const QRect& r) { return r.intersects(promptArea); });
    QVERIFY(promptAreaPainted);
    // Each paint pass reaches a few controls; passes come 30 times a second at most.
    const double passes = seconds * 30 + 10;
    QVERIFY2(counter->paints < passes * 8,
             qPrintable(QStringLiteral("%1 paints in %2 s").arg(counter->paints).arg(seconds)));
    QVERIFY(counter->paints < kMessages / 4);

    const auto messages = script.Messages();
    QCOMPARE(messages.size(), size_t{1});
    QCOMPARE(messages[0].caption, QStringLiteral("Done"));
    QCOMPARE(messages[0].text, QStringLiteral("Migration completed!"));
    QVERIFY2(messages[0].details.contains(QStringLiteral("Destination account: Home\n")) &&
                 messages[0].details.contains(
                     QStringLiteral("Mailboxes converted: 2 (6000 messages)\n")) &&
                 messages[0].details.contains(QStringLiteral("Attachment files not found: 120\n")),
             qPrintable(messages[0].details));
    const WrittenMailboxes written = ReadWrittenMailboxes(dest + "Mail/Home");
    QCOMPARE(written.emptyItems, 0);
    QCOMPARE(written.mailboxes, 2);
    QCOMPARE(written.items, static_cast<long long>(kMessages));
  }

  // Names beyond ASCII (Windows-1252 in the installation's files, UTF-8 on
  // disk) reach the windows as the characters they are.
  void internationalNamesAreShownAsTheirCharacters() {
    const Installation installation(20, 2, {}, /*international=*/true);
    DialogScript script;
    TfrmMain window(script);
    QString firstAccount;
    script.Then([&](QDialog& dialog) {
      auto* prompt = qobject_cast<TfrmDestAccountPrompt*>(&dialog);
      QVERIFY(prompt != nullptr);
      prompt->show();
      QVERIFY(QTest::qWaitForWindowExposed(prompt));
      firstAccount = prompt->cboAccounts->itemText(0);
      gui_test::SaveScreenshot(*prompt, QStringLiteral("account-prompt-international"));
      QTest::mouseClick(prompt->btnProceed, Qt::LeftButton);
    });
    QVERIFY(RunThroughTheWindow(window, installation.source, installation.dest));
    QCOMPARE(firstAccount, QString::fromUtf8("B\xC3\xBCro"));
    const QString mail = QString::fromStdString(installation.dest) + QStringLiteral("Mail/");
    QVERIFY(QFileInfo::exists(mail + QString::fromUtf8("B\xC3\xBCro/Entw\xC3\xBCrfe.kmx")));
    const auto messages = script.Messages();
    QCOMPARE(messages.size(), size_t{1});
    QVERIFY2(messages[0].details.contains(QString::fromUtf8("B\xC3\xBCro")),
             qPrintable(messages[0].details));
    QVERIFY2(!messages[0].details.contains(QStringLiteral("Rechnung")),
             qPrintable(messages[0].details));
  }

  // Esc on the progress window asks; yes stops after the message in hand.
  void stoppingHalfWayLeavesASoundMailbox() {
    // The run goes on while the question is open: enough messages that it
    // cannot end before the answer even on a busy machine.
    constexpr int kMessages = 40000;
    const Installation installation(kMessages, 2);
    const std::string& source = installation.source;
    const std::string& dest = installation.dest;

    DialogScript script;
    TfrmMain window(script);
    script.Then([](QDialog& dialog) { dialog.accept(); });  // the prompt: Work
    bool asked = false;
    script.Then([&](QDialog& dialog) {
      asked = true;
      dialog.done(QMessageBox::Yes);
    });
    bool pressed = false;
    QTimer stopper;
    stopper.setInterval(1);
    connect(&stopper, &QTimer::timeout, [&] {
      TfrmMailConvProgress* progress = VisibleProgressWindow();
      if (progress == nullptr || progress->pb->value() < 10) return;
      stopper.stop();
      pressed = true;
      QTest::keyClick(progress, Qt::Key_Escape);
    });
    stopper.start();
    QVERIFY(RunThroughTheWindow(window, source, dest));

    QVERIFY(pressed);
    QVERIFY(asked);
    QCOMPARE(script.History()[1].kind, QStringLiteral("question"));
    QCOMPARE(script.History()[1].text, QStringLiteral("Stop the migration?"));
    const auto messages = script.Messages();
    QCOMPARE(messages.size(), size_t{1});
    QCOMPARE(messages[0].caption, QStringLiteral("Done"));
    QVERIFY2(messages[0].details.startsWith(QStringLiteral("The migration was stopped")),
             qPrintable(messages[0].details));
    QVERIFY(window.Logic().LastReport().has_value());
    const long long converted = window.Logic().LastReport()->messagesConverted;
    QVERIFY(converted > 0);
    QVERIFY(converted < kMessages);
    // The mailbox in work cut short and sound, none after it, nothing else in
    // the mail folder. The Esc usually lands in the first mailbox; on a busy
    // machine the first may be done before the window gets to press it.
    const WrittenMailboxes written = ReadWrittenMailboxes(dest + "Mail");
    QCOMPARE(written.emptyItems, 0);
    QVERIFY(written.mailboxes == 1 || (written.mailboxes == 2 && converted > kMessages / 2));
    QCOMPARE(written.items, converted);
    QCOMPARE(written.otherFiles, 2);  // the two accounts' Settings.ini
  }

  // Closing the main window by its close box during the run asks as Esc
  // does; on yes the run
  // stops, shows its report, and the window closes after it.
  void closingTheMainWindowDuringTheRunAsksFirst() {
    constexpr int kMessages = 40000;
    const Installation installation(kMessages, 1);
    const std::string& source = installation.source;
    const std::string& dest = installation.dest;

    DialogScript script;
    TfrmMain window(script);
    script.Then([](QDialog& dialog) { dialog.accept(); });  // the prompt
    script.Then([](QDialog& dialog) { dialog.done(QMessageBox::No); });
    script.Then([](QDialog& dialog) { dialog.done(QMessageBox::Yes); });
    int closes = 0;
    QTimer closer;
    closer.setInterval(1);
    connect(&closer, &QTimer::timeout, [&] {
      TfrmMailConvProgress* progress = VisibleProgressWindow();
      if (progress == nullptr || progress->pb->value() < 10 * (closes + 1)) return;
      // The close box: the window system's close reaches the window's
      // handle while its controls take no input.
      QVERIFY(!window.btnClose->isEnabled());
      QCloseEvent closeBox;
      QCoreApplication::sendEvent(window.windowHandle(), &closeBox);
      // No: the window stays and the run goes on; yes: it stays until the run has ended.
      QVERIFY(window.isVisible());
      if (++closes == 2) closer.stop();
    });
    closer.start();
    QVERIFY(RunThroughTheWindow(window, source, dest));

    QCOMPARE(closes, 2);
    QVERIFY(!window.isVisible());
    const auto messages = script.Messages();
    QCOMPARE(messages.size(), size_t{1});
    QVERIFY(messages[0].details.startsWith(QStringLiteral("The migration was stopped")));
    const WrittenMailboxes written = ReadWrittenMailboxes(dest + "Mail");
    QCOMPARE(written.emptyItems, 0);
    QCOMPARE(written.items, window.Logic().LastReport()->messagesConverted);
    QVERIFY(written.items < kMessages);
  }

  // What each answer leads to is the window logic's cases; here, that the
  // password dialog carries the mailbox and the notice, and that what is
  // typed into it reaches the run: a wrong password, then the right one.
  void protectedMailboxAsksForItsPassword() {
    const Installation installation(2, 1, "pass word");
    const std::string& source = installation.source;
    const std::string& dest = installation.dest;

    DialogScript script;
    TfrmMain window(script);
    int typed = 0;
    for (int i = 0; i < 3; ++i) {
      script.Then([&typed](QDialog& dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
          input->setTextValue(typed++ == 0 ? QStringLiteral("wrong") : QStringLiteral("pass word"));
          input->accept();
        } else {
          dialog.accept();
        }
      });
    }
    QVERIFY(RunThroughTheWindow(window, source, dest));

    int passwordDialogs = 0;
    for (const DialogScript::Shown& shown : script.History()) {
      if (shown.kind != QLatin1String("QInputDialog")) continue;
      QVERIFY(shown.text.contains(QStringLiteral("Inbox.trm")));
      QCOMPARE(shown.text.startsWith(QString::fromLatin1(app::ui::kWrongPasswordNotice)),
               passwordDialogs > 0);
      ++passwordDialogs;
    }
    QCOMPARE(passwordDialogs, 2);
    const auto messages = script.Messages();
    QCOMPARE(messages.size(), size_t{1});
    QCOMPARE(messages.back().caption, QStringLiteral("Done"));
    QCOMPARE(messages.back().text, QStringLiteral("Migration completed!"));
    QCOMPARE(messages.back().icon, QMessageBox::Information);
    const WrittenMailboxes written = ReadWrittenMailboxes(dest + "Mail/Work");
    QCOMPARE(written.emptyItems, 0);
    QCOMPARE(written.items, 2);
  }
};

QTEST_MAIN(ConversionTest)
#include "ConversionTest.moc"
