// The windows during a real conversion of small generated installations:
// the progress window's texts and bar message by message, the account
// prompt's choice, and the password dialog of a protected mailbox.
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "SampleWriter.h"
#include "app/gui/GuiMigrationUi.h"
#include "app/gui/TfrmDestAccountPrompt.h"
#include "app/gui/TfrmMailConvProgress.h"
#include "app/run/MigrationRun.h"
#include "controls/DialogScript.h"
#include "controls/TComboBoxEx.h"
#include "gui/GuiTestSupport.h"

using app::TfrmDestAccountPrompt;
using app::TfrmMailConvProgress;
using controls::DialogScript;

namespace {

// What the progress window showed after each message had been announced.
struct Seen {
  QString mailbox;
  QString count;
  int position;
  int maximum;
  bool visible;
};

// The windows' side of the run, noting the progress window's state after
// every update it makes.
class RecordingUi : public app::GuiMigrationUi {
 public:
  using GuiMigrationUi::GuiMigrationUi;
  std::vector<Seen> seen;

  void SetProgressMessage(int position, const std::string& text) override {
    GuiMigrationUi::SetProgressMessage(position, text);
    TfrmMailConvProgress* window = frmMailConvProgress();
    seen.push_back({window->lblMailbox->text(), window->lblProgress->text(), window->pb->value(),
                    window->pb->maximum(), window->isVisible()});
    if (seen.size() == 2) gui_test::SaveScreenshot(*window, QStringLiteral("progress-during-run"));
  }
};

// Answers the account prompt with row `row` and every password dialog with `password`.
void AnswerDialogs(DialogScript& script, int row, const QString& password, int count) {
  for (int i = 0; i < count; ++i) {
    script.Then([row, password](QDialog& dialog) {
      if (auto* prompt = qobject_cast<TfrmDestAccountPrompt*>(&dialog)) {
        prompt->cboAccounts->setCurrentIndex(row);
        prompt->btnProceed->click();
      } else if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
        input->setTextValue(password);
        input->accept();
      }
    });
  }
}

QStringList FilesBelow(const QString& folder, const QString& pattern) {
  QStringList found;
  QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  found.sort();
  return found;
}

}  // namespace

class ConversionTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { gui_test::UseProgramLook(); }

  void progressWindowFollowsEveryMessage() {
    QTemporaryDir temp;
    const std::string source = temp.path().toStdString() + "/Old35/";
    const std::string dest = temp.path().toStdString() + "/New36/";
    sample::SampleOptions options;
    options.messages = 5;
    options.mailboxes = 2;  // "Inbox.trm" with 3 messages, "Sent.trm" with 2
    options.bodyBytes = 80;
    sample::WriteInstallation(source, options);

    QWidget mainWindow;
    RecordingUi ui(mainWindow);
    DialogScript script;
    AnswerDialogs(script, 1, {}, 1);
    app::RunState state;
    app::RunRequest request;
    request.sourceFolder = source;
    request.destFolder = dest;
    app::RunMigration(request, state, ui);

    QCOMPARE(script.Unanswered(), 0);
    QCOMPARE(script.Messages().size(), size_t{1});
    QCOMPARE(script.Messages().front().text, QStringLiteral("Migration completed!"));
    QCOMPARE(ui.frmMailConvProgress(), nullptr);

    // Each mailbox counts up from "1 of N"; the bar stands at the index of
    // the message in work and so never reaches its maximum.
    QCOMPARE(ui.seen.size(), size_t{5});
    QStringList mailboxes;
    for (const Seen& s : ui.seen) {
      QVERIFY(s.visible);
      QVERIFY2(s.mailbox.startsWith(QString::fromStdString(source)) &&
                   s.mailbox.endsWith(QStringLiteral(".trm")),
               qPrintable(s.mailbox));
      if (!mailboxes.contains(s.mailbox)) mailboxes << s.mailbox;
      const int i =
          static_cast<int>(std::count_if(ui.seen.begin(), ui.seen.end(), [&](const Seen& other) {
            return &other < &s && other.mailbox == s.mailbox;
          }));
      QCOMPARE(s.position, i);
      QCOMPARE(s.count, QStringLiteral("%1 of %2 messages").arg(i + 1).arg(s.maximum));
    }
    QCOMPARE(mailboxes.size(), 2);
    QCOMPARE(ui.seen.front().maximum + ui.seen.back().maximum, 5);

    // The mail went below the chosen account, "Home".
    const QString mail = QString::fromStdString(dest) + QStringLiteral("Mail/");
    QCOMPARE(FilesBelow(mail + QStringLiteral("Home"), QStringLiteral("*.kmx")).size(), 2);
    QVERIFY(FilesBelow(mail + QStringLiteral("Work"), QStringLiteral("*.kmx")).isEmpty());
  }

  void protectedMailboxAsksForItsPassword() {
    QTemporaryDir temp;
    const std::string source = temp.path().toStdString() + "/Old35/";
    const std::string dest = temp.path().toStdString() + "/New36/";
    sample::SampleOptions options;
    options.messages = 2;
    options.mailboxes = 1;
    options.bodyBytes = 40;
    options.password = "pass word";
    sample::WriteInstallation(source, options);

    QWidget mainWindow;
    app::GuiMigrationUi ui(mainWindow);
    DialogScript script;
    AnswerDialogs(script, 0, QStringLiteral("pass word"), 4);
    app::RunState state;
    app::RunRequest request;
    request.sourceFolder = source;
    request.destFolder = dest;
    app::RunMigration(request, state, ui);

    int passwordDialogs = 0;
    for (const DialogScript::Shown& shown : script.History()) {
      if (shown.kind == QLatin1String("QInputDialog")) {
        ++passwordDialogs;
        QVERIFY(shown.text.contains(QStringLiteral("Inbox.trm")));
      }
    }
    QVERIFY(passwordDialogs >= 1);
    // No mailbox failed: the only box is the completion message.
    QCOMPARE(script.Messages().size(), size_t{1});
    QCOMPARE(script.Messages().front().text, QStringLiteral("Migration completed!"));
    QCOMPARE(FilesBelow(QString::fromStdString(dest) + QStringLiteral("Mail/Work"),
                        QStringLiteral("*.kmx"))
                 .size(),
             1);
  }

  void wrongPasswordFailsOnlyThatMailbox() {
    QTemporaryDir temp;
    const std::string source = temp.path().toStdString() + "/Old35/";
    sample::SampleOptions options;
    options.messages = 1;
    options.mailboxes = 1;
    options.password = "right";
    sample::WriteInstallation(source, options);

    QWidget mainWindow;
    app::GuiMigrationUi ui(mainWindow);
    DialogScript script;
    AnswerDialogs(script, 0, QStringLiteral("wrong"), 4);
    app::RunState state;
    app::RunRequest request;
    request.sourceFolder = source;
    request.destFolder = temp.path().toStdString() + "/New36/";
    app::RunMigration(request, state, ui);

    const auto messages = script.Messages();
    QCOMPARE(messages.size(), size_t{2});
    QCOMPARE(messages[0].caption, app::GuiMigrationUi::ProgramTitle());
    QVERIFY2(messages[0].text.contains(QStringLiteral("has occured in ConvertMailbox ()")),
             qPrintable(messages[0].text));
    QCOMPARE(messages[1].text, QStringLiteral("Migration completed!"));
  }
};

QTEST_MAIN(ConversionTest)
#include "ConversionTest.moc"
