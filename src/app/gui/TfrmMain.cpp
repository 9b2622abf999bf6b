/*
 * Shows the main window and starts a migration from its settings. The constructor builds the form,
 * fills in the default folders and connects the signals; from then on each edit of a folder
 * decides whether Convert is enabled. A click on Convert copies the settings into a RunRequest and
 * calls RunMigration directly, so the handler returns only when the run is over. `runState_`
 * belongs to the window and is handed to every run, while the GuiMigrationUi is new for each.
 */
#include "app/gui/TfrmMain.h"

#include <QKeyEvent>
#include <QToolButton>

#include "app/gui/FormStyle.h"
#include "app/gui/GuiMigrationUi.h"
#include "app/gui/QtText.h"
#include "controls/Dialogs.h"
#include "controls/TEdit97.h"
#include "platform/FolderText.h"
#include "ui_TfrmMain.h"

namespace app {

namespace {

// What the folder edits hold at every start.
constexpr const char* kDefaultSourceFolder = "F:\\Program Files\\Torvane\\TR35";
constexpr const char* kDefaultDestFolder = "H:\\TR36";

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()) {
  ui_->setupUi(this);
  // These members only point at widgets that setupUi has just created as children of this window,
  // so they must be assigned after it and before any use below.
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
  }
  // Set before textChanged is connected, so the defaults do not call the handler and Convert keeps
  // the state the form gave it.
  fraSource->edtSaveTo->setText(QString::fromLatin1(kDefaultSourceFolder));
  fraDest->edtSaveTo->setText(QString::fromLatin1(kDefaultDestFolder));

  // The tab order runs through the pickers' edits; the banner and the
  // disabled notice never take the focus.
  Panel1->setFocusPolicy(Qt::NoFocus);
  // Each call places its second widget right after its first, so the pairs form a chain and must
  // stay in this order.
  setTabOrder(chkConvertMail, chkConvertAddressBook);
  setTabOrder(chkConvertAddressBook, fraSource->edtSaveTo);
  setTabOrder(fraSource->edtSaveTo, fraDest->edtSaveTo);
  setTabOrder(fraDest->edtSaveTo, btnConvert);
  setTabOrder(btnConvert, btnClose);
  setTabOrder(btnClose, chkConvertSignatures);

  // One handler serves both edits, as it reads both texts whichever one changed.
  for (controls::TfraFolderPathEdit* picker : {fraSource, fraDest}) {
    connect(picker->edtSaveTo, &QLineEdit::textChanged, this,
            [this] { fraFolderPathEdit1edtSaveToChange(); });
  }
  connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
  connect(btnConvert, &QPushButton::clicked, this, [this] { btnConvertClick(); });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::fraFolderPathEdit1edtSaveToChange() {
  // Length alone counts: a text of blanks is a text.
  btnConvert->setEnabled(!fraSource->edtSaveTo->text().isEmpty() &&
                         !fraDest->edtSaveTo->text().isEmpty());
}

void TfrmMain::btnCloseClick() {
  close();
}

void TfrmMain::btnConvertClick() {
  // Dialogs opened during the run spin their own event loop, through which this handler could be
  // entered again; the flag turns such a call into a no-op.
  if (running_) return;
  running_ = true;
  // The destructor clears the flag on every way out, including an exception the handler below does
  // not catch.
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};

  // Must come before the request is filled, which reads the edits again. Text that is already
  // right is not set anew, so its cursor stays put.
  for (controls::TEdit97* edit : {fraSource->edtSaveTo, fraDest->edtSaveTo}) {
    const QString folder = FromStd(platform::AddTrailingSlash(ToStd(edit->text())));
    if (folder != edit->text()) edit->setText(folder);
  }
  RunRequest request;
  request.sourceFolder = ToStd(fraSource->edtSaveTo->text());
  request.destFolder = ToStd(fraDest->edtSaveTo->text());
  request.convertMail = chkConvertMail->isChecked();
  request.convertAddressBook = chkConvertAddressBook->isChecked();
  request.convertSignatures = chkConvertSignatures->isChecked();

  // Declared after `done` and therefore destroyed before it: a progress window still open is gone
  // by the time `running_` drops.
  GuiMigrationUi ui(*this);
  try {
    RunMigration(request, runState_, ui);
  } catch (const std::exception& e) {
    // The run has ended; the window must take input again however it ended.
    setEnabled(true);
    controls::Dialogs::OpenMessageBox(this, QMessageBox::Critical, GuiMigrationUi::ProgramTitle(),
                                      FromStd(e.what()));
  }
}

void TfrmMain::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The default button; a disabled Convert starts no run.
      if (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier) {
        if (btnConvert->isEnabled()) btnConvert->click();
        // The key counts as handled even when Convert is disabled. Enter on the keypad carries
        // KeypadModifier, hence the two accepted values; with Ctrl, for example, the key goes to
        // the base class.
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
  // Show events can come again, after hiding for instance; centring only on the first leaves the
  // window where the user has moved it.
  if (!centred_) {
    centred_ = true;
    CenterOnScreen(*this);
  }
}

}  // namespace app
