// The main window: its layout, the wiring of the Convert button, Enter and
// Esc, the tab order and the access keys. No test here starts a real run.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "app/qt/TfrmMain.h"
#include "app/qt/controls/TEdit97.h"
#include "app/qt/controls/TfraFolderPathEdit.h"
#include "gui/DialogScript.h"
#include "gui/GuiTestSupport.h"

using app::TfrmMain;

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this once before the first test, so the font is in place before any window is
  // built.
  void initTestCase() { gui_test::UseProgramLook(); }

  void showsTheControlsOfItsDesign_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // The name is used twice: as the tag of the row in the test output and as the object name that
    // the test looks up.
    const auto row = [](const char* name, QRect r, const char* text) {
      QTest::newRow(name) << QString::fromLatin1(name) << r << QString::fromLatin1(text);
    };
    row("Panel1", {5, 4, 336, 57}, "");
    row("Image1", {8, 9, 32, 32}, "");
    row("Label1", {48, 8, 279, 16}, "Welcome to Torvane migration utility");
    row("Label2", {48, 24, 273, 33},
        "This program will convert your 3.5 mail and address book to the 3.6 format.");
    row("chkConvertMail", {16, 68, 137, 17}, "Convert &mail");
    row("chkConvertAddressBook", {16, 87, 137, 17}, "Convert &address book");
    row("chkConvertSignatures", {16, 105, 169, 17}, "Convert &signatures");
    row("CheckBox4", {16, 124, 321, 17},
        "Because of design changes, message rules cannot be migrated");
    row("Label3", {8, 156, 47, 13}, "v35 folder");
    row("fraSource", {62, 152, 280, 22}, "");
    row("Label4", {8, 184, 47, 13}, "Save to");
    row("fraDest", {62, 180, 280, 22}, "");
    row("btnConvert", {97, 214, 73, 23}, "&Convert");
    row("btnClose", {177, 214, 73, 23}, "&Close");
  }

  void showsTheControlsOfItsDesign() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    TfrmMain window;
    QVERIFY(gui_test::ShowAndWait(window));
    // The search goes down through all descendants, so controls inside a panel are found as well
    // as direct children.
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    // geometry() is relative to the control's parent, so moving a control to another parent
    // changes the numbers its row needs.
    QCOMPARE(control->geometry(), geometry);
    // Check boxes are QAbstractButtons too. text() keeps the "&" of the access key, which is why
    // the rows spell it out.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) QCOMPARE(button->text(), text);
    if (auto* label = qobject_cast<QLabel*>(control)) {
      // An empty text in a row means "not compared" for a label, while for a button it would be
      // compared.
      if (!text.isEmpty()) QCOMPARE(label->text(), text);
    }
  }

  void isAFixedWindowWithItsStartValues() {
    TfrmMain window;
    QVERIFY(gui_test::ShowAndWait(window));
    gui_test::SaveScreenshot(window, QStringLiteral("main-window"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Mail converter"));
    QCOMPARE(window.size(), QSize(347, 241));
    // Minimum and maximum both equal the size, which is what keeps the user from resizing the
    // window.
    QCOMPARE(window.minimumSize(), QSize(347, 241));
    QCOMPARE(window.maximumSize(), QSize(347, 241));
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.font().pointSize(), 8);
    QCOMPARE(window.Label1->font().pointSize(), 10);
    QVERIFY(window.Label1->font().bold());
    QVERIFY(window.Label2->wordWrap());
    QVERIFY(window.Label3->alignment().testFlag(Qt::AlignRight));
    QVERIFY(!window.Image1->pixmap().isNull());
    QCOMPARE(window.Image1->pixmap().size(), QSize(32, 32));
    QCOMPARE(window.Panel1->palette().color(QPalette::Window), QColor(Qt::white));

    for (QCheckBox* box :
         {window.chkConvertMail, window.chkConvertAddressBook, window.chkConvertSignatures}) {
      QVERIFY(box->isChecked());
    }
    QVERIFY(!window.CheckBox4->isEnabled());
    QVERIFY(!window.CheckBox4->isChecked());
    QCOMPARE(window.fraDest->edtSaveTo->text(), QStringLiteral("H:\\TR36"));
    QVERIFY(window.fraSource->edtSaveTo->text().startsWith(QStringLiteral("F:\\")));
    QVERIFY(window.btnConvert->isEnabled());
    QVERIFY(window.btnConvert->isDefault());

    // Inside the main window the pickers' children sit one pixel higher.
    for (controls::TfraFolderPathEdit* picker : {window.fraSource, window.fraDest}) {
      // The edit covers x 0 to 251 and the button starts at 256, which leaves a gap of four
      // pixels. In the 280 pixels of the picker's width, 24 remain for the button.
      QCOMPARE(picker->btnBrowseSaveTo->pos(), QPoint(256, 0));
      QCOMPARE(picker->edtSaveTo->geometry(), QRect(0, 1, 252, 19));
    }
    // Centred on the screen.
    const QRect screen = window.screen()->availableGeometry();
    // QRect::center() rounds to whole pixels, so two centres that agree may still differ by one.
    // The frame is measured, title bar included, not the client area.
    QVERIFY(qAbs(window.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window.frameGeometry().center().y() - screen.center().y()) <= 1);
  }

  // The Convert rule's cases are the window logic's; here, that typing into
  // an edit and choosing a folder in the browser reach the rule, and the
  // button shows what it decided.
  void convertFollowsTheEditsAndTheFolderBrowser() {
    gui_test::DialogScript script;
    TfrmMain window(script);
    QVERIFY(gui_test::ShowAndWait(window, true));
    controls::TEdit97* source = window.fraSource->edtSaveTo;
    controls::TEdit97* dest = window.fraDest->edtSaveTo;

    source->selectAll();
    QTest::keyClick(source, Qt::Key_Delete);
    QCOMPARE(source->text(), QString());
    QVERIFY(!window.btnConvert->isEnabled());
    QTest::keyClicks(source, QStringLiteral("x"));
    QVERIFY(window.btnConvert->isEnabled());

    dest->clear();
    QVERIFY(!window.btnConvert->isEnabled());

    // Cancelling the browser leaves text and state alone; choosing a folder
    // counts like typing.
    script.CancelFolder();
    QTest::mouseClick(window.fraDest->btnBrowseSaveTo, Qt::LeftButton);
    QCOMPARE(dest->text(), QString());
    QVERIFY(!window.btnConvert->isEnabled());
    script.ChooseFolder(QStringLiteral("/srv/TR36"));
    QTest::mouseClick(window.fraDest->btnBrowseSaveTo, Qt::LeftButton);
    QCOMPARE(dest->text(), QStringLiteral("/srv/TR36"));
    QCOMPARE(source->text(), QStringLiteral("x"));
    QVERIFY(window.btnConvert->isEnabled());

    source->clear();
    script.ChooseFolder(QStringLiteral("/srv/TR35"));
    QTest::mouseClick(window.fraSource->btnBrowseSaveTo, Qt::LeftButton);
    QCOMPARE(source->text(), QStringLiteral("/srv/TR35"));
    QCOMPARE(dest->text(), QStringLiteral("/srv/TR36"));
    QVERIFY(window.btnConvert->isEnabled());
    QCOMPARE(script.Unanswered(), 0);
  }

  void enterWithConvertDisabledStartsNoRun() {
    gui_test::DialogScript script;
    TfrmMain window(script);
    QVERIFY(gui_test::ShowAndWait(window, true));
    window.fraDest->edtSaveTo->clear();
    window.fraSource->edtSaveTo->setFocus();
    QTest::keyClick(window.fraSource->edtSaveTo, Qt::Key_Return);
    QTest::keyClick(window.chkConvertMail, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(script.History().empty());
    // Nothing was rewritten either: a run would have added the separator.
    QCOMPARE(window.fraSource->edtSaveTo->text().endsWith(QLatin1Char('/')), false);
    QVERIFY(window.isVisible());
  }

  void escClosesTheWindow() {
    TfrmMain window;
    QVERIFY(gui_test::ShowAndWait(window, true));
    // The focus is in a text field on purpose: the field must let Esc through to the window.
    window.fraSource->edtSaveTo->setFocus();
    QTest::keyClick(window.fraSource->edtSaveTo, Qt::Key_Escape);
    QVERIFY(!window.isVisible());
  }

  void closeButtonClosesTheWindow() {
    TfrmMain window;
    QVERIFY(gui_test::ShowAndWait(window, true));
    QTest::mouseClick(window.btnClose, Qt::LeftButton);
    QVERIFY(!window.isVisible());
  }

  void tabVisitsTheControlsInTheirOrder() {
    TfrmMain window;
    QVERIFY(gui_test::ShowAndWait(window, true));
    window.chkConvertMail->setFocus();
    // Focus may arrive only after some events, so this waits for it; the walk below needs a known
    // starting point.
    QTRY_COMPARE(QApplication::focusWidget(), window.chkConvertMail);
    // One full round: it begins after chkConvertMail and ends there again. The signatures box
    // comes last, after the buttons, although it stands with the other boxes. The disabled
    // CheckBox4 and the browse buttons are no stops.
    const QList<QWidget*> expected = {
        window.chkConvertAddressBook,
        window.fraSource->edtSaveTo,
        window.fraDest->edtSaveTo,
        window.btnConvert,
        window.btnClose,
        window.chkConvertSignatures,
        window.chkConvertMail,
    };
    for (QWidget* next : expected) {
      // Each Tab goes to whichever control has the focus, so every step starts where the previous
      // one really ended.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    // Backwards as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), window.chkConvertSignatures);
  }

  void accessKeysTickTheBoxes_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("box");
    // The key travels as an int, the type of its column, and is cast back to Qt::Key in the test.
    QTest::newRow("Alt+M") << int(Qt::Key_M) << QStringLiteral("chkConvertMail");
    QTest::newRow("Alt+A") << int(Qt::Key_A) << QStringLiteral("chkConvertAddressBook");
    QTest::newRow("Alt+S") << int(Qt::Key_S) << QStringLiteral("chkConvertSignatures");
  }

  void accessKeysTickTheBoxes() {
    QFETCH(int, key);
    QFETCH(QString, box);
    TfrmMain window;
    QVERIFY(gui_test::ShowAndWait(window, true));
    auto* check = window.findChild<QCheckBox*>(box);
    QVERIFY(check != nullptr);
    // Sent to the window, not to the box, so that the access key itself has to find its box.
    QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
    // The boxes start ticked, so one press unticks. An access key animates the click and the box
    // toggles only on release, hence the wait.
    QTRY_VERIFY(!check->isChecked());
    QCOMPARE(QApplication::focusWidget(), check);
  }

  // "&Convert" and "&Close" share their access key: Alt+C only moves the
  // focus between the two and presses neither.
  void sharedAccessKeyPressesNoButton() {
    gui_test::DialogScript script;
    TfrmMain window(script);
    QVERIFY(gui_test::ShowAndWait(window, true));
    window.chkConvertMail->setFocus();
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first == window.btnConvert || first == window.btnClose);
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    QVERIFY(QApplication::focusWidget() != first);
    // A button its access key presses goes down at once and clicks later.
    QVERIFY(!window.btnConvert->isDown());
    QVERIFY(!window.btnClose->isDown());
    gui_test::DrainEvents();
    QVERIFY(window.isVisible());
    QVERIFY(script.History().empty());
  }
};

// Builds the QApplication and runs the private slots as tests, each _data slot first filling the
// rows of its namesake. The moc output is included below because the Q_OBJECT class lives in this
// source file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
