#include "app/qt/TfrmMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QToolButton>

#include "app/qt/FormStyle.h"
#include "app/qt/QtText.h"
#include "app/qt/controls/Dialogs.h"
#include "app/qt/controls/TEdit97.h"
#include "app/qt/controls/TfraFolderPathEdit.h"
#include "ui_TfrmMain.h"

namespace app {

TfrmMain::TfrmMain(QWidget* parent) : TfrmMain(controls::Dialogs::System(), parent) {}

TfrmMain::TfrmMain(controls::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()), dialogs_(dialogs) {
  ui_->setupUi(this);
  Panel1 = ui_->Panel1;
  Image1 = ui_->Image1;
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  chkConvertMail = ui_->chkConvertMail;
  chkConvertAddressBook = ui_->chkConvertAddressBook;
  fraSource = ui_->fraSource;
  Label3 = ui_->Label3;
  fraDest = ui_->fraDest;
  Label4 = ui_->Label4;
  btnConvert = ui_->btnConvert;
  btnClose = ui_->btnClose;
  chkConvertSignatures = ui_->chkConvertSignatures;
  CheckBox4 = ui_->CheckBox4;

  ApplyFormStyle(*this);

  QPalette banner = Panel1->palette();
  banner.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(banner);

  // Inside the main window the pickers sit one pixel higher than in their
  // own design.
  for (controls::TfraFolderPathEdit* picker : {fraSource, fraDest}) {
    picker->btnBrowseSaveTo->move(picker->btnBrowseSaveTo->x(), 0);
    picker->edtSaveTo->move(0, 1);
    picker->UseDialogs(dialogs_);
  }
  fraSource->edtSaveTo->setText(FromStd(logic_.SourceFolder()));
  fraDest->edtSaveTo->setText(FromStd(logic_.DestFolder()));
  chkConvertMail->setChecked(logic_.Choices().convertMail);
  chkConvertAddressBook->setChecked(logic_.Choices().convertAddressBook);
  chkConvertSignatures->setChecked(logic_.Choices().convertSignatures);

  // The tab order runs through the pickers' edits; the banner and the
  // disabled notice never take the focus.
  Panel1->setFocusPolicy(Qt::NoFocus);
  setTabOrder(chkConvertMail, chkConvertAddressBook);
  setTabOrder(chkConvertAddressBook, fraSource->edtSaveTo);
  setTabOrder(fraSource->edtSaveTo, fraDest->edtSaveTo);
  setTabOrder(fraDest->edtSaveTo, btnConvert);
  setTabOrder(btnConvert, btnClose);
  setTabOrder(btnClose, chkConvertSignatures);

  for (controls::TfraFolderPathEdit* picker : {fraSource, fraDest}) {
    connect(picker->edtSaveTo, &QLineEdit::textChanged, this,
            [this] { fraFolderPathEdit1edtSaveToChange(); });
  }
  connect(chkConvertMail, &QCheckBox::toggled, this,
          [this](bool ticked) { logic_.SetConvertMail(ticked); });
  connect(chkConvertAddressBook, &QCheckBox::toggled, this,
          [this](bool ticked) { logic_.SetConvertAddressBook(ticked); });
  connect(chkConvertSignatures, &QCheckBox::toggled, this,
          [this](bool ticked) { logic_.SetConvertSignatures(ticked); });
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(btnConvert, &QPushButton::clicked, this, [this] { btnConvertClick(); });
  views_.onStop = [this] { logic_.StopClicked(); };
}

TfrmMain::~TfrmMain() = default;

// Serves both edits and sends both texts whichever one changed, so the logic is also told a text
// that stayed the same.
void TfrmMain::fraFolderPathEdit1edtSaveToChange() {
  logic_.SourceFolderChanged(ToStd(fraSource->edtSaveTo->text()));
  logic_.DestFolderChanged(ToStd(fraDest->edtSaveTo->text()));
}

void TfrmMain::btnCloseClick() {
  logic_.CloseClicked();
}

void TfrmMain::btnConvertClick() {
  logic_.ConvertClicked();
}

void TfrmMain::closeEvent(QCloseEvent* e) {
  // During a run the logic asks whether to stop, and closes the window
  // itself once the run has ended.
  if (!logic_.CloseRequested()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

void TfrmMain::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The default button; a disabled Convert starts no run.
      if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        // The key is used up even when Convert is disabled. Enter on the number pad carries
        // KeypadModifier, hence the second test above; Shift+Enter goes on to QWidget.
        if (btnConvert->isEnabled()) btnConvert->click();
        return;
      }
      break;
    case Qt::Key_Escape:
      if (e->modifiers() == Qt::NoModifier) {
        btnClose->click();
        return;
      }
      break;
    default:
      break;
  }
  QWidget::keyPressEvent(e);
}

void TfrmMain::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A show event comes at every showing, but only the first one centres, so a window hidden and
  // shown again keeps the place the user gave it.
  if (!centred_) {
    centred_ = true;
    CenterOnScreen(*this);
  }
}

}  // namespace app
