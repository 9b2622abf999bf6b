#include "app/gui/TfrmMailConvProgress.h"

#include "app/gui/FormStyle.h"
#include "ui_TfrmMailConvProgress.h"

namespace app {

namespace {

// A label sized to its text and drawn at once.
void ShowText(QLabel& label, const QString& text) {
  label.setText(text);
  label.adjustSize();
  label.repaint();
}

}  // namespace

TfrmMailConvProgress::TfrmMailConvProgress(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmMailConvProgress>()) {
  ui_->setupUi(this);
  Panel1 = ui_->Panel1;
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  lblSourceFolder = ui_->lblSourceFolder;
  lblDestFolder = ui_->lblDestFolder;
  lblMailbox = ui_->lblMailbox;
  pb = ui_->pb;
  lblProgress = ui_->lblProgress;
  ApplyFormStyle(*this);
  for (QLabel* label : {lblSourceFolder, lblDestFolder, lblMailbox, lblProgress}) {
    label->adjustSize();
  }
}

TfrmMailConvProgress::~TfrmMailConvProgress() = default;

void TfrmMailConvProgress::SetFolders(const QString& sourceFolder, const QString& destFolder) {
  ShowText(*lblSourceFolder, sourceFolder);
  ShowText(*lblDestFolder, destFolder);
}

void TfrmMailConvProgress::SetMailbox(const QString& mailboxPath, int messageCount) {
  ShowText(*lblMailbox, mailboxPath);
  // A bar whose range is empty would turn into a busy indicator; an empty
  // mailbox shows an empty bar instead.
  pb->setRange(0, messageCount > 0 ? messageCount : 1);
  pb->setValue(0);
  pb->repaint();
}

void TfrmMailConvProgress::SetMessage(int position, const QString& text) {
  pb->setValue(position);
  pb->repaint();
  ShowText(*lblProgress, text);
}

void TfrmMailConvProgress::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  CenterOnScreen(*this);
}

}  // namespace app
