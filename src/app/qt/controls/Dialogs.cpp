#include "app/qt/controls/Dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <memory>

namespace controls {

namespace {

QMessageBox* MakeMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                            const QString& text) {
  auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  return box;
}

}  // namespace

Dialogs& Dialogs::System() {
  static Dialogs system;
  return system;
}

int Dialogs::ExecModal(QDialog& dialog) {
  return dialog.exec();
}

void Dialogs::OpenModal(QDialog* dialog) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void Dialogs::ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                             const QString& text) {
  std::unique_ptr<QMessageBox> box(MakeMessageBox(parent, icon, caption, text));
  ExecModal(*box);
}

void Dialogs::OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                             const QString& text) {
  OpenModal(MakeMessageBox(parent, icon, caption, text));
}

void Dialogs::BrowseForFolder(QWidget* parent, const QString& title,
                              std::function<void(const QString&)> chosen) {
  auto* dialog = new QFileDialog(parent, title, QDir::homePath());
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen](int result) {
    if (result != QDialog::Accepted) return;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return;
    chosen(QDir::toNativeSeparators(files.front()));
  });
  OpenModal(dialog);
}

}  // namespace controls
