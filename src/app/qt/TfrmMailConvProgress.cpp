#include "app/qt/TfrmMailConvProgress.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <algorithm>

#include "app/qt/FormStyle.h"
#include "app/qt/QtText.h"
#include "ui_TfrmMailConvProgress.h"

namespace app {

namespace {

// A label sized to its text; painted with the next paint of the window.
void ShowText(QLabel& label, const QString& text) {
  if (label.text() == text) return;
  label.setText(text);
  label.adjustSize();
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
}

void TfrmMailConvProgress::SetMessage(int position, const QString& text) {
  // The text first: the bar paints at once when it moves, and that paint
  // takes the label's change along instead of a second paint after it.
  ShowText(*lblProgress, text);
  pb->setValue(position);
}

void TfrmMailConvProgress::ShowState(const ui::ProgressState& state) {
  if (state.mailbox.empty()) return;
  const QString mailbox = FromStd(state.mailbox);
  if (mailbox != lblMailbox->text() || pb->maximum() != std::max(state.messageCount, 1)) {
    SetMailbox(mailbox, state.messageCount);
  }
  // The texts before the bar, as in SetMessage.
  if (!state.countText.empty()) ShowText(*lblProgress, FromStd(state.countText));
  pb->setValue(state.position);
}

void TfrmMailConvProgress::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    if (onStop) onStop();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TfrmMailConvProgress::closeEvent(QCloseEvent* e) {
  // The window goes with the run; closing it asks to stop the run.
  e->ignore();
  if (onStop) onStop();
}

void TfrmMailConvProgress::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  CenterOnScreen(*this);
}

}  // namespace app
