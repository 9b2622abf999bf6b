/*
 * Carries out the window calls of a migration run with Qt, converting std::string to QString on
 * the way in and back for a password. The progress calls share one window: ShowProgress creates
 * it, the two setters update it, and CloseProgress destroys it. Questions to the user block in a
 * modal dialog and hand the answer back as the return value or through a reference.
 */
#include "app/gui/GuiMigrationUi.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

#include "app/gui/FormStyle.h"
#include "app/gui/QtText.h"
#include "app/gui/TfrmDestAccountPrompt.h"
#include "app/gui/TfrmMailConvProgress.h"
#include "controls/Dialogs.h"
#include "controls/TComboBoxEx.h"

namespace app {

namespace {

QMessageBox::Icon ToQtIcon(mail::MessageIcon icon) {
  switch (icon) {
    case mail::MessageIcon::Information:
      return QMessageBox::Information;
    case mail::MessageIcon::Warning:
      return QMessageBox::Warning;
    case mail::MessageIcon::Error:
      return QMessageBox::Critical;
  }
  // Reached only by a value that matches none of the cases, which gives a box without an icon.
  return QMessageBox::NoIcon;
}

// Overwrites a secret's characters before its memory is given back.
void Wipe(QString& secret) {
  secret.fill(QChar(u'\0'));
}

}  // namespace

GuiMigrationUi::GuiMigrationUi(QWidget& mainWindow) : mainWindow_(mainWindow) {}

// Defined here because deleting the progress window needs its complete type, and the header only
// declares that class.
GuiMigrationUi::~GuiMigrationUi() = default;

QString GuiMigrationUi::ProgramTitle() {
  return QStringLiteral("VI36Dova");
}

void GuiMigrationUi::ShowMessageBox(const std::string& text, const std::string& caption,
                                    mail::MessageIcon icon) {
  controls::Dialogs::ShowMessageBox(&mainWindow_, ToQtIcon(icon), FromStd(caption), FromStd(text));
}

void GuiMigrationUi::ShowMessage(const std::string& text) {
  controls::Dialogs::ShowMessageBox(&mainWindow_, QMessageBox::NoIcon, ProgramTitle(),
                                    FromStd(text));
}

void GuiMigrationUi::SetMainWindowEnabled(bool enabled) {
  mainWindow_.setEnabled(enabled);
  // Enabling comes first, since a disabled widget cannot take the focus.
  if (enabled) {
    mainWindow_.activateWindow();
    mainWindow_.setFocus();
  }
}

void GuiMigrationUi::ShowProgress(const std::string& sourceFolder, const std::string& destFolder) {
  // Any earlier progress window is destroyed by this assignment. The folders are set before
  // show(), so the first paint already has them.
  progress_ = std::make_unique<TfrmMailConvProgress>();
  progress_->SetFolders(FromStd(sourceFolder), FromStd(destFolder));
  progress_->show();
  // The run processes no input, but the new window must be mapped and
  // painted before the first mailbox starts.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  progress_->repaint();
}

void GuiMigrationUi::SetProgressMailbox(const std::string& mailboxPath, int messageCount) {
  // Without a progress window the call is ignored, so it may come before ShowProgress or after
  // CloseProgress.
  if (progress_ != nullptr) progress_->SetMailbox(FromStd(mailboxPath), messageCount);
}

void GuiMigrationUi::SetProgressMessage(int position, const std::string& text) {
  if (progress_ != nullptr) progress_->SetMessage(position, FromStd(text));
}

void GuiMigrationUi::CloseProgress() {
  // Deletes the window at once; a second call finds a null pointer and does nothing.
  progress_.reset();
}

// Returns the selected row, counted from 0 in the order of `accountNames`: with three names and
// the second one picked, 1. An empty list gives -1, so the caller must test for it before
// indexing.
int GuiMigrationUi::ChooseDestinationAccount(const std::vector<std::string>& accountNames) {
  TfrmDestAccountPrompt prompt;
  QStringList indexes;
  for (const std::string& name : accountNames) {
    prompt.cboAccounts->addItem(FromStd(name));
    // One entry per row, the same for each, keeps this list as long as the items.
    indexes.push_back(QStringLiteral("1"));
  }
  prompt.cboAccounts->SetImgIndexes(indexes);
  prompt.cboAccounts->setCurrentIndex(accountNames.empty() ? -1 : 0);
  // Proceed and the close box alike leave the row that was selected.
  controls::Dialogs::ExecModal(prompt);
  return prompt.cboAccounts->currentIndex();
}

bool GuiMigrationUi::RequestPassword(const std::string& fileName, std::string& password) {
  QInputDialog dialog(&mainWindow_);
  dialog.setFont(FormFont());
  dialog.setWindowTitle(ProgramTitle());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setLabelText(QStringLiteral("Password for %1:").arg(FromStd(fileName)));
  // On cancel `password` keeps what the caller had in it. Accepting an empty field is still an
  // answer: true, with an empty password.
  if (controls::Dialogs::ExecModal(dialog) != QDialog::Accepted) return false;
  QString answer = dialog.textValue();
  password = ToStd(answer);
  Wipe(answer);
  dialog.setTextValue(QString());
  return true;
}

void GuiMigrationUi::ProcessPendingMessages() {
  // Paint and timer events only: the run must not take a second click.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace app
