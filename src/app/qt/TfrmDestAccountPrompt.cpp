#include "app/qt/TfrmDestAccountPrompt.h"

#include <QKeyEvent>

#include "app/qt/FormStyle.h"
#include "app/qt/controls/TComboBoxEx.h"
#include "app/qt/controls/TImageList.h"
#include "ui_TfrmDestAccountPrompt.h"

namespace app {

TfrmDestAccountPrompt::TfrmDestAccountPrompt(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmDestAccountPrompt>()) {
  ui_->setupUi(this);
  Label1 = ui_->Label1;
  Image1 = ui_->Image1;
  cboAccounts = ui_->cboAccounts;
  btnProceed = ui_->btnProceed;
  // Has to follow setupUi, because it fixes the window at the size it has now.
  ApplyFormStyle(*this);

  SmallImages = new controls::TImageList(this);
  SmallImages->setObjectName(QStringLiteral("SmallImages"));
  SmallImages->AddFromFile(QStringLiteral(":/images/folder.png"));
  SmallImages->AddFromFile(QStringLiteral(":/images/account.png"));

  cboAccounts->SetImages(SmallImages);
  cboAccounts->SetShowImages(true);
  cboAccounts->SetItemHeight(16);
  cboAccounts->setMaxVisibleItems(10);
  setTabOrder(cboAccounts, btnProceed);
  connect(btnProceed, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmDestAccountPrompt::~TfrmDestAccountPrompt() = default;

void TfrmDestAccountPrompt::keyPressEvent(QKeyEvent* e) {
  // Without a cancel button, Esc does nothing.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    // Marks the key event as handled, not the dialog as accepted; QDialog would otherwise reject
    // on Esc.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TfrmDestAccountPrompt::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CenterOnScreen(*this);
}

}  // namespace app
