#include "app/qt/QtViews.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/qt/FormStyle.h"
#include "app/qt/QtText.h"
#include "app/qt/TfrmDestAccountPrompt.h"
#include "app/qt/TfrmMailConvProgress.h"
#include "app/qt/TfrmMain.h"
#include "app/ui/WindowRun.h"
#include "app/qt/controls/Dialogs.h"
#include "app/qt/controls/TComboBoxEx.h"
#include "app/qt/controls/TEdit97.h"
#include "app/qt/controls/TfraFolderPathEdit.h"

namespace app {

namespace {

QMessageBox::Icon ToQtIcon(ui::BoxIcon icon) {
  switch (icon) {
    case ui::BoxIcon::None:
      return QMessageBox::NoIcon;
    case ui::BoxIcon::Information:
      return QMessageBox::Information;
    case ui::BoxIcon::Warning:
      return QMessageBox::Warning;
    case ui::BoxIcon::Error:
      return QMessageBox::Critical;
    case ui::BoxIcon::Question:
      return QMessageBox::Question;
  }
  // Reached only by a value outside the listed cases, each of which returns for itself.
  return QMessageBox::NoIcon;
}

// The least width of a box with details.
constexpr int kDetailsWidth = 440;

// Overwrites a secret's characters before its memory is given back.
void Wipe(QString& secret) {
  secret.fill(QChar(u'\0'));
}

}  // namespace

QtViews::QtViews(TfrmMain& mainWindow, controls::Dialogs& dialogs)
    : mainWindow_(mainWindow), dialogs_(dialogs) {}

// Defined here because the header only declares TfrmMailConvProgress, and the unique_ptr needs the
// complete type to delete it.
QtViews::~QtViews() = default;

QString QtViews::ProgramTitle() {
  return QString::fromLatin1(ui::kProgramTitle);
}

QWidget* QtViews::BoxParent() const {
  if (progress_ != nullptr && progress_->isVisible()) return progress_.get();
  // With no visible progress window and the main window disabled, as RunMigration has it during
  // the steps, the result is null and the box stands on its own.
  return mainWindow_.isEnabled() ? &mainWindow_ : nullptr;
}

void QtViews::Post(std::function<void()> task) {
  // Queued even when called on the receiving thread, so the task never runs inside Post itself.
  QMetaObject::invokeMethod(&context_, std::move(task), Qt::QueuedConnection);
}

void QtViews::SetFolderTexts(const std::string& sourceFolder, const std::string& destFolder) {
  // Written only where it changed: each write notifies the logic again.
  for (auto [edit, text] : {std::pair{mainWindow_.fraSource->edtSaveTo, FromStd(sourceFolder)},
                            std::pair{mainWindow_.fraDest->edtSaveTo, FromStd(destFolder)}}) {
    // Besides the notification, setText moves the cursor to the end and clears the undo history,
    // which would disturb a user still typing.
    if (edit->text() != text) edit->setText(text);
  }
}

void QtViews::SetMainWindowEnabled(bool enabled) {
  mainWindow_.setEnabled(enabled);
  if (enabled) {
    mainWindow_.activateWindow();
    mainWindow_.setFocus();
  }
}

void QtViews::SetConvertEnabled(bool enabled) {
  mainWindow_.btnConvert->setEnabled(enabled);
}

void QtViews::CloseMainWindow() {
  // Passes through TfrmMain::closeEvent, so the window goes only if the logic's CloseRequested
  // returns true by then.
  mainWindow_.close();
}

void QtViews::OpenProgressWindow(const std::string& sourceFolder, const std::string& destFolder) {
  progress_ = std::make_unique<TfrmMailConvProgress>();
  progress_->SetFolders(FromStd(sourceFolder), FromStd(destFolder));
  // Reads onStop when the user asks, so a handler set after the window opened still takes effect.
  progress_->onStop = [this] {
    if (onStop) onStop();
  };
  progress_->show();
}

void QtViews::ShowProgress(const ui::ProgressState& state) {
  if (progress_ != nullptr) progress_->ShowState(state);
}

void QtViews::CloseProgressWindow() {
  // Destroys the window at once, so this must not run inside the window's own onStop call, whose
  // event handler is still active.
  progress_.reset();
}

void QtViews::ShowMessageBox(const ui::MessageBoxRequest& request, std::function<void()> closed) {
  QMessageBox box(ToQtIcon(request.icon), FromStd(request.caption), FromStd(request.text),
                  QMessageBox::Ok, BoxParent());
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  if (!request.details.empty()) {
    box.setDetailedText(FromStd(request.details));
    // Wide enough for a path per line once the details are open.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      grid->addItem(new QSpacerItem(kDetailsWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  dialogs_.ExecModal(box);
  closed();
}

void QtViews::AskYesNo(const std::string& text, const std::string& caption,
                       std::function<void(bool)> answer) {
  QMessageBox box(QMessageBox::Question, FromStd(caption), FromStd(text),
                  QMessageBox::Yes | QMessageBox::No, BoxParent());
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  answer(dialogs_.ExecModal(box) == QMessageBox::Yes);
}

void QtViews::ChooseAccount(const std::vector<std::string>& accountNames,
                            std::function<void(int)> answer) {
  TfrmDestAccountPrompt prompt;
  QStringList indexes;
  for (const std::string& name : accountNames) {
    prompt.cboAccounts->addItem(FromStd(name));
    indexes.push_back(QStringLiteral("1"));
  }
  prompt.cboAccounts->SetImgIndexes(indexes);
  prompt.cboAccounts->setCurrentIndex(accountNames.empty() ? -1 : 0);
  // Proceed and the close box alike leave the row that was selected.
  dialogs_.ExecModal(prompt);
  answer(prompt.cboAccounts->currentIndex());
}

void QtViews::AskPassword(const ui::PasswordQuestion& question,
                          std::function<void(ui::PasswordAnswer)> answer) {
  QInputDialog dialog(BoxParent());
  dialog.setFont(FormFont());
  dialog.setWindowTitle(ProgramTitle());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Password);
  QString label = QStringLiteral("Password for %1:").arg(FromStd(question.fileName));
  if (!question.notice.empty()) label = FromStd(question.notice) + QStringLiteral("\n\n") + label;
  dialog.setLabelText(label);
  // The check box goes between the edit and the buttons, into the column
  // the dialog lays out when it is first measured.
  auto* keep = new QCheckBox(QString::fromLatin1(ui::kKeepProtectionText), &dialog);
  dialog.minimumSizeHint();
  if (auto* column = qobject_cast<QBoxLayout*>(dialog.layout())) {
    column->insertWidget(column->count() - 1, keep);
  }
  if (dialogs_.ExecModal(dialog) != QDialog::Accepted) {
    answer({});
    return;
  }
  QString typed = dialog.textValue();
  ui::PasswordAnswer given{true, ToStd(typed), keep->isChecked()};
  Wipe(typed);
  dialog.setTextValue(QString());
  answer(std::move(given));
}

}  // namespace app
