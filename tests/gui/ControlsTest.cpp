// The controls on their own: the flat edit's border and height, the image
// combo box's drawing, and the folder path picker's layout and browsing.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/qt/FormStyle.h"
#include "app/qt/controls/SystemColor.h"
#include "app/qt/controls/TComboBoxEx.h"
#include "app/qt/controls/TEdit97.h"
#include "app/qt/controls/TImageList.h"
#include "app/qt/controls/TfraFolderPathEdit.h"
#include "gui/DialogScript.h"
#include "gui/GuiTestSupport.h"

using controls::SysColor;
using controls::SystemColor;
using controls::TComboBoxEx;
using controls::TEdit97;

namespace {

// Reads the application palette at the moment of the call, so expected colours follow whatever
// initTestCase has installed. A colour fetched before that would belong to another palette.
QColor Sys(SysColor color) {
  return SystemColor(QApplication::palette(), color);
}

// The colour of each of the edit's pixel rows down a column in the middle,
// named after the system colour it matches ("?" for none).
QStringList ColumnColours(const QImage& image, int x) {
  // The order matters when two system colours are equal: the first match wins, and the later name
  // would never be reported.
  const std::pair<SysColor, const char*> names[] = {
      {SysColor::BtnShadow, "shadow"}, {SysColor::BtnHighlight, "highlight"},
      {SysColor::BtnFace, "face"},     {SysColor::Light3D, "light"},
      {SysColor::Window, "window"},
  };
  // One entry per pixel row from the top, so the index in the list is the y coordinate.
  QStringList rows;
  for (int y = 0; y < image.height(); ++y) {
    QString name = QStringLiteral("?");
    for (const auto& [color, text] : names) {
      if (image.pixelColor(x, y) == Sys(color)) {
        name = QString::fromLatin1(text);
        break;
      }
    }
    rows << name;
  }
  return rows;
}

QStringList Repeat(const char* name, int count) {
  QStringList list;
  for (int i = 0; i < count; ++i) list << QString::fromLatin1(name);
  return list;
}

// The pixels of the three-pixel band, with the client area blanked out.
QImage BorderBand(QImage image) {
  // The image is taken by value, so the caller's picture stays whole. For a 100 by 19 edit the
  // fill covers 94 by 13 pixels from (3, 3), leaving just the band to compare.
  QPainter painter(&image);
  painter.fillRect(QRect(3, 3, image.width() - 6, image.height() - 6), Qt::black);
  return image;
}

QPixmap Solid(const QColor& color) {
  QPixmap pixmap(16, 16);
  pixmap.fill(color);
  return pixmap;
}

// Within the spread of an antialiased glyph's core pixels.
bool Near(const QColor& a, const QColor& b) {
  // Each channel must differ by less than 40: a difference of 39 still passes, 40 does not.
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// The leftmost column in `image` (within rows top..bottom) holding a pixel
// other than `background`, or -1.
int LeftmostInk(const QImage& image, const QColor& background, int from = 0) {
  // Goes column by column from `from` and looks at the full height of the image. The comparison is
  // exact, so even a faint antialiased pixel counts as ink. A caller raises `from` to skip a
  // picture drawn at the left.
  for (int x = from; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixelColor(x, y) != background) return x;
    }
  }
  return -1;
}

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    gui_test::UseProgramLook();
    gui_test::UseDistinctPalette();
  }

  void flatEditHasThirteenPixelsOfClientAtNineteen() {
    QWidget form;
    form.setFont(app::FormFont());
    auto* edit = new TEdit97(&form);
    edit->setGeometry(0, 0, 120, 19);
    QVERIFY(gui_test::ShowAndWait(form));
    // The height follows the font: its cell height and the border band.
    QCOMPARE(edit->height(), QFontMetrics(edit->font()).height() + 6);
    // Once shown, the edit has taken its height from the font, so 19 is set again to make the
    // pixel positions below independent of the font. The client is then 120 - 6 = 114 wide and 19
    // - 6 = 13 high.
    edit->resize(120, 19);
    QCOMPARE(edit->ClientRect(), QRect(3, 3, 114, 13));

    // Disabled, the client area is button face inside a ring in the window
    // colour: reading down the middle shows every ring and 13 client rows.
    edit->setEnabled(false);
    const QImage disabled = gui_test::Grab(*edit);
    gui_test::SaveScreenshot(*edit, QStringLiteral("flat-edit-disabled"));
    // Three border rows, 13 client rows and three border rows account for all 19 pixels.
    const QStringList expected = QStringList{"shadow", "face", "window"} + Repeat("face", 13) +
                                 QStringList{"window", "light", "highlight"};
    QCOMPARE(ColumnColours(disabled, 60), expected);
    QCOMPARE(edit->Color(), Sys(SysColor::BtnFace));

    edit->setEnabled(true);
    QCOMPARE(edit->Color(), Sys(SysColor::Window));
    const QImage enabled = gui_test::Grab(*edit);
    gui_test::SaveScreenshot(*edit, QStringLiteral("flat-edit-enabled"));
    // Enabled, the client has the same colour as the ring around it, so the two run together: 1 +
    // 13 + 1 = 15 window rows between the outer lines.
    const QStringList enabledRows =
        QStringList{"shadow", "face"} + Repeat("window", 15) + QStringList{"light", "highlight"};
    QCOMPARE(ColumnColours(enabled, 60), enabledRows);
    // Across the left edge: shadow, face, window; across the right edge the
    // flat line is 3-D light and the outer line highlight.
    const int row = 9;
    QCOMPARE(enabled.pixelColor(0, row), Sys(SysColor::BtnShadow));
    QCOMPARE(enabled.pixelColor(1, row), Sys(SysColor::BtnFace));
    QCOMPARE(enabled.pixelColor(2, row), Sys(SysColor::Window));
    QCOMPARE(enabled.pixelColor(117, row), Sys(SysColor::Window));
    QCOMPARE(enabled.pixelColor(118, row), Sys(SysColor::Light3D));
    QCOMPARE(enabled.pixelColor(119, row), Sys(SysColor::BtnHighlight));
    // The far corners belong to the bottom and right lines.
    QCOMPARE(enabled.pixelColor(0, 0), Sys(SysColor::BtnShadow));
    QCOMPARE(enabled.pixelColor(119, 0), Sys(SysColor::BtnHighlight));
    QCOMPARE(enabled.pixelColor(0, 18), Sys(SysColor::BtnHighlight));
    // The same rule holds one ring further in: the top right and bottom left corners take the
    // colour of the right and bottom lines.
    QCOMPARE(enabled.pixelColor(118, 1), Sys(SysColor::Light3D));
    QCOMPARE(enabled.pixelColor(1, 17), Sys(SysColor::Light3D));
  }

  void flatEditGrowsWithItsFont() {
    QWidget form;
    form.setFont(app::FormFont());
    auto* edit = new TEdit97(&form);
    QVERIFY(gui_test::ShowAndWait(form));
    const int before = edit->height();
    const int cellBefore = QFontMetrics(edit->font()).height();
    QFont larger = edit->font();
    larger.setPointSize(16);
    edit->setFont(larger);
    const int cellAfter = QFontMetrics(edit->font()).height();
    QVERIFY(cellAfter > cellBefore);
    // Comparing the growth cancels the fixed border. If the cell height went from 13 to 25, the
    // edit would have to grow by 12 as well.
    QCOMPARE(edit->height() - before, cellAfter - cellBefore);
  }

  void flatEditBorderIgnoresFocusAndPointer() {
    QWidget form;
    form.setFont(app::FormFont());
    auto* edit = new TEdit97(&form);
    edit->setGeometry(10, 10, 100, 19);
    auto* other = new TEdit97(&form);
    other->setGeometry(10, 40, 100, 19);
    // Focus starts on the other edit, so that the first picture shows this one without focus or
    // pointer.
    other->setFocus();
    QVERIFY(gui_test::ShowAndWait(form, true));
    // Only the band is compared, because a blinking caret inside the client area would make two
    // pictures differ by chance.
    const QImage before = BorderBand(gui_test::Grab(*edit));

    edit->setFocus();
    // Focus and pointer changes arrive through the event loop, so they are polled for; grabbing at
    // once could catch the old state and prove nothing.
    QTRY_VERIFY(edit->hasFocus());
    QTest::mouseMove(edit, QPoint(50, 9));
    QTRY_VERIFY(edit->IsMouseOver());
    QCOMPARE(BorderBand(gui_test::Grab(*edit)), before);

    // This point lies outside the edit, which spans x 10 to 109 and y 10 to 28. Focus stays where
    // it is, so the last comparison covers focus without the pointer.
    QTest::mouseMove(&form, QPoint(200, 90));
    QTRY_VERIFY(!edit->IsMouseOver());
    QCOMPARE(BorderBand(gui_test::Grab(*edit)), before);
  }

  // Each row sets the switches and states what must be drawn. With a picture in columns 2 to 17
  // the text starts at 23; without one it starts at 2. The item numbers refer to the four names
  // and three image indexes set up in the test itself.
  void comboDrawsItemsLikeTheListOfAccounts_data() {
    QTest::addColumn<bool>("showImages");
    QTest::addColumn<bool>("withImages");
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("picture");  // invalid: no picture
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("textFrom");  // first column the text may start at

    const QColor red(0xff, 0, 0), green(0, 0xc0, 0);
    const QColor window = Sys(SysColor::Window);
    const QColor caption = Sys(SysColor::ActiveCaption);
    const QColor highlight = Sys(SysColor::Highlight);
    // The index entry for item 1 is "1", which selects the second image, the green one.
    QTest::newRow("entry 1 shows image 1")
        << true << true << 1 << false << true << green << window << 23;
    // Item 3 has a name but no entry in the three-element index list, so it falls back to image 0,
    // the red one.
    QTest::newRow("beyond the entries shows image 0")
        << true << true << 3 << false << true << red << window << 23;
    // The entry for item 2 is "x1", which does not parse as a number and also falls back to image
    // 0.
    QTest::newRow("not a number shows image 0")
        << true << true << 2 << false << true << red << window << 23;
    QTest::newRow("selected row on active caption")
        << true << true << 1 << true << true << green << caption << 23;
    // The item is marked selected as well, yet the background stays in the window colour: being
    // disabled outranks the selection.
    QTest::newRow("disabled keeps the picture")
        << true << true << 1 << true << false << green << window << 23;
    QTest::newRow("images off: text only")
        << false << true << 1 << false << true << QColor() << window << 2;
    QTest::newRow("no image list: text only")
        << true << false << 1 << false << true << QColor() << window << 2;
    // A selected row uses the highlight colour when only text is drawn, but the active caption
    // colour when pictures are shown.
    QTest::newRow("text only, selected: highlight")
        << false << true << 1 << true << true << QColor() << highlight << 2;
  }

  void comboDrawsItemsLikeTheListOfAccounts() {
    QFETCH(bool, showImages);
    QFETCH(bool, withImages);
    QFETCH(int, item);
    QFETCH(bool, selected);
    QFETCH(bool, enabled);
    QFETCH(QColor, picture);
    QFETCH(QColor, background);
    QFETCH(int, textFrom);

    controls::TImageList images;
    images.Add(Solid(QColor(0xff, 0, 0)));
    images.Add(Solid(QColor(0, 0xc0, 0)));
    TComboBoxEx combo;
    combo.setFont(app::FormFont());
    combo.addItems({"Work", "Home", "Club", "Moved"});
    combo.SetImgIndexes({"0", "1", "x1"});
    combo.SetImages(withImages ? &images : nullptr);
    combo.SetShowImages(showImages);
    combo.setEnabled(enabled);
    // Were these two colours equal, the selected rows could not show which of them was used.
    QVERIFY(highlightDiffersFromCaption());

    QImage row(160, 16, QImage::Format_RGB32);
    // Magenta is none of the expected colours, so a pixel that DrawItem leaves unpainted fails the
    // background checks.
    row.fill(Qt::magenta);
    {
      // The inner block ends the painter before the image is saved and read. DrawItem is called
      // directly, so no popup or visible window is needed.
      QPainter painter(&row);
      TComboBoxEx::ItemState state;
      if (selected) state |= TComboBoxEx::ItemStateFlag::Selected;
      combo.DrawItem(painter, item, row.rect(), state);
    }
    // The row's tag becomes the file name: "images off: text only" is saved as
    // combo-row-images-off-text-only.png.
    row.save(QStringLiteral(VI36_SCREENSHOT_DIR "/combo-row-") +
             QString::fromLatin1(QTest::currentDataTag())
                 .replace(QLatin1Char(' '), '-')
                 .remove(QLatin1Char(':')) +
             QStringLiteral(".png"));
    // The whole row is filled.
    QCOMPARE(row.pixelColor(159, 0), background);
    QCOMPARE(row.pixelColor(159, 15), background);
    // The picture is 16 pixels wide from column 2, so it fills columns 2 to 17. Two opposite
    // corners prove its extent, and columns 1 and 18 must already be background.
    if (picture.isValid()) {
      QCOMPARE(row.pixelColor(1, 8), background);
      QCOMPARE(row.pixelColor(2, 0), picture);
      QCOMPARE(row.pixelColor(17, 15), picture);
      QCOMPARE(row.pixelColor(18, 8), background);
    }
    // The text starts at its column, give or take a glyph's side bearing.
    const int ink = LeftmostInk(row, background, picture.isValid() ? 18 : 0);
    // Accepts columns 23 to 25 beside a picture and 2 to 4 without one. A row with no ink gives -1
    // and fails.
    QVERIFY2(ink >= textFrom && ink <= textFrom + 2, qPrintable(QString::number(ink)));
    if (showImages && withImages) {
      // Text in the control's, the highlight text's or the inactive caption's colour.
      const QColor text = !enabled   ? Sys(SysColor::InactiveCaption)
                          : selected ? Sys(SysColor::HighlightText)
                                     : combo.palette().color(QPalette::Text);
      bool found = false;
      // Glyph edges are blended with the background, so one pixel close to the text colour is
      // enough. The search begins where the text does and cannot mistake the picture for it.
      for (int x = 23; x < 60 && !found; ++x) {
        for (int y = 0; y < 16 && !found; ++y) found = Near(row.pixelColor(x, y), text);
      }
      QVERIFY2(found, "no pixel in the text colour");
    }
  }

  void comboRedrawsOnlyWhenShowImagesChanges() {
    controls::TImageList images;
    images.Add(Solid(Qt::red));
    TComboBoxEx combo;
    combo.addItem(QStringLiteral("Work"));
    combo.SetImages(&images);
    QVERIFY(gui_test::ShowAndWait(combo));
    QTRY_VERIFY(combo.PaintCount() > 0);
    // A repaint is a posted event: once the queue is drained, every paint
    // asked for so far has happened, and none is on its way.
    gui_test::DrainEvents();
    const int painted = combo.PaintCount();
    combo.SetShowImages(false);
    gui_test::DrainEvents();
    QCOMPARE(combo.PaintCount(), painted);
    combo.SetShowImages(true);
    QTRY_VERIFY(combo.PaintCount() > painted);
  }

  void comboHoldsTheImageListWithoutOwningIt() {
    auto* images = new controls::TImageList;
    images->Add(Solid(Qt::red));
    // A QPointer turns null when its object is destroyed, so its being set after the combo is
    // deleted proves that the combo left the list alone.
    QPointer<controls::TImageList> guard(images);
    {
      auto* combo = new TComboBoxEx;
      combo->SetImages(images);
      combo->SetValues({"a"});
      delete combo;
    }
    QVERIFY(!guard.isNull());

    TComboBoxEx combo;
    combo.addItem(QStringLiteral("Work"));
    combo.SetImages(images);
    combo.SetShowImages(true);
    // The list goes first this time, while the combo still refers to it and has images switched
    // on.
    delete images;
    // The reference clears itself; drawing falls back to text only.
    QCOMPARE(combo.Images(), nullptr);
    QImage row(100, 16, QImage::Format_RGB32);
    row.fill(Qt::magenta);
    QPainter painter(&row);
    combo.DrawItem(painter, 0, row.rect(), {});
    // Column 5 lies within the picture's place, so red here would mean an image was still drawn.
    QCOMPARE(row.pixelColor(5, 8) == QColor(Qt::red), false);
  }

  void comboListShowsTenRowsOfSixteenPixels() {
    controls::TImageList images;
    images.AddFromFile(QStringLiteral(":/images/folder.png"));
    images.AddFromFile(QStringLiteral(":/images/account.png"));
    QCOMPARE(images.Count(), 2);
    QWidget form;
    form.setFont(app::FormFont());
    form.resize(260, 60);
    auto* combo = new TComboBoxEx(&form);
    combo->setGeometry(16, 20, 217, 22);
    combo->SetImages(&images);
    combo->SetShowImages(true);
    QStringList names, indexes;
    // Fourteen entries are more than the ten visible rows, so the list has to stop at its limit
    // rather than at its last entry.
    for (int i = 0; i < 14; ++i) {
      names << QStringLiteral("Account %1").arg(i + 1);
      indexes << QStringLiteral("1");
    }
    combo->addItems(names);
    combo->SetImgIndexes(indexes);
    QVERIFY(gui_test::ShowAndWait(form, true));
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(combo->maxVisibleItems(), 10);
    // Whole division allows for a few pixels of frame: heights from 160 to 175 all count as ten
    // rows.
    QCOMPARE(combo->view()->height() / 16, 10);
    QCOMPARE(combo->view()->visualRect(combo->model()->index(0, 0)).height(), 16);
    gui_test::SaveScreenshot(*combo->view()->window(), QStringLiteral("combo-drop-down"));
    combo->hidePopup();
  }

  void pickerKeepsItsButtonAtTheRightEdge() {
    controls::TfraFolderPathEdit frame;
    QVERIFY(gui_test::ShowAndWait(frame));
    // The button ends at 245 + 23 = 268, and the edit ends at 241, four pixels before the button.
    // The edit's height is compared with itself because it depends on the font.
    QCOMPARE(frame.btnBrowseSaveTo->geometry(), QRect(245, 1, 23, 22));
    QCOMPARE(frame.edtSaveTo->geometry(), QRect(0, 2, 241, frame.edtSaveTo->height()));
    frame.resize(280, 23);
    // At a width of 280 the button moves to 256 and ends at 279, one pixel short of the edge. The
    // edit grows to 252, which keeps the gap of four.
    QTRY_COMPARE(frame.btnBrowseSaveTo->x(), 256);
    QCOMPARE(frame.edtSaveTo->width(), 252);
    QCOMPARE(frame.btnBrowseSaveTo->focusPolicy(), Qt::NoFocus);
    QVERIFY(!frame.btnBrowseSaveTo->icon().isNull());
    gui_test::SaveScreenshot(frame, QStringLiteral("folder-path-picker"));
  }

  void pickerPutsTheChosenFolderIntoTheEdit() {
    gui_test::DialogScript script;
    controls::TfraFolderPathEdit frame;
    frame.UseDialogs(script);
    frame.edtSaveTo->setText(QStringLiteral("/old"));
    QSignalSpy changes(frame.edtSaveTo, &QLineEdit::textChanged);
    script.ChooseFolder(QStringLiteral("/srv/mail/TR35"));
    script.CancelFolder();
    QTest::mouseClick(frame.btnBrowseSaveTo, Qt::LeftButton);
    QCOMPARE(frame.edtSaveTo->text(), QStringLiteral("/srv/mail/TR35"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(script.History().back().caption, QStringLiteral("Please select the folder:"));

    QTest::mouseClick(frame.btnBrowseSaveTo, Qt::LeftButton);
    QCOMPARE(frame.edtSaveTo->text(), QStringLiteral("/srv/mail/TR35"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(script.Unanswered(), 0);
  }

  // The real folder dialog, opened without a modal loop of its own: the
  // click returns at once and the choice arrives when the dialog finishes.
  void pickerBrowsesWithTheRealFolderDialog_data() {
    QTest::addColumn<bool>("root");
    QTest::newRow("a folder") << false;
    QTest::newRow("the root") << true;
  }

  // No script is set up here, so the click opens a real dialog, which the test finds as a child of
  // the frame and drives by hand.
  void pickerBrowsesWithTheRealFolderDialog() {
    QFETCH(bool, root);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString folder = root ? QDir::rootPath() : temp.path();
    controls::TfraFolderPathEdit frame;
    frame.edtSaveTo->setText(QStringLiteral("/old"));
    QVERIFY(gui_test::ShowAndWait(frame));
    QTest::mouseClick(frame.btnBrowseSaveTo, Qt::LeftButton);
    QFileDialog* dialog = frame.findChild<QFileDialog*>();
    QVERIFY(dialog != nullptr);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
    // Opening the dialog must leave the text alone; it changes only on acceptance.
    QCOMPARE(frame.edtSaveTo->text(), QStringLiteral("/old"));
    dialog->setDirectory(folder);
    dialog->selectFile(folder);
    // QFileDialog declares accept() protected while QDialog has it public, hence the cast. The
    // call is virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();
    QCOMPARE(frame.edtSaveTo->text(), QDir::toNativeSeparators(folder));
    // The root consists of its separator, so trimming a trailing one would leave an empty path.
    if (root) QVERIFY(frame.edtSaveTo->text().endsWith(QDir::separator()));
  }

  void pickerKeepsItsTextWhenTheRealDialogIsCancelled() {
    controls::TfraFolderPathEdit frame;
    frame.edtSaveTo->setText(QStringLiteral("/old"));
    QVERIFY(gui_test::ShowAndWait(frame));
    QTest::mouseClick(frame.btnBrowseSaveTo, Qt::LeftButton);
    // A plain pointer would dangle after the dialog deletes itself; this one becomes null, which
    // the last check waits for.
    QPointer<QFileDialog> dialog = frame.findChild<QFileDialog*>();
    QVERIFY(dialog != nullptr);
    dialog->reject();
    QCOMPARE(frame.edtSaveTo->text(), QStringLiteral("/old"));
    // The dialog frees itself once closed.
    QTRY_VERIFY(dialog.isNull());
  }

 private:
  // Guards the data rows that tell the two selection backgrounds apart; it depends on the palette
  // set in initTestCase.
  static bool highlightDiffersFromCaption() {
    return Sys(SysColor::Highlight) != Sys(SysColor::ActiveCaption);
  }
};

// Supplies a main() that creates the QApplication, needed by the widgets and by the palette
// lookups in Sys, and then runs the slots.
QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
