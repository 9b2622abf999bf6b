#include "gui/DialogScript.h"

#include <QDialog>
#include <QInputDialog>

namespace gui_test {

int DialogScript::ExecModal(QDialog& dialog) {
  Answer(dialog);
  return dialog.result();
}

void DialogScript::OpenModal(QDialog* dialog) {
  Answer(*dialog);
  delete dialog;
}

void DialogScript::BrowseForFolder(QWidget*, const QString& title,
                                   std::function<void(const QString&)> chosen) {
  if (auto folder = NextFolder(title)) chosen(*folder);
}

std::vector<DialogScript::Shown> DialogScript::Messages() const {
  std::vector<Shown> found;
  for (const Shown& shown : shown_) {
    if (shown.kind == QLatin1String("message")) found.push_back(shown);
  }
  return found;
}

void DialogScript::Answer(QDialog& dialog) {
  auto* box = qobject_cast<QMessageBox*>(&dialog);
  const bool question = box != nullptr && box->button(QMessageBox::Yes) != nullptr;
  if (box != nullptr && !question) {
    shown_.push_back({QStringLiteral("message"), box->windowTitle(), box->text(), box->icon(),
                      box->detailedText()});
    box->done(QMessageBox::Ok);
    return;
  }
  Shown shown{
      question ? QStringLiteral("question") : QString::fromLatin1(dialog.metaObject()->className()),
      dialog.windowTitle(),
      {},
      QMessageBox::NoIcon,
      {}};
  if (box != nullptr) {
    shown.text = box->text();
    shown.icon = box->icon();
  }
  if (auto* input = qobject_cast<QInputDialog*>(&dialog)) shown.text = input->labelText();
  shown_.push_back(shown);
  if (answers_.empty()) {
    ++unanswered_;
    dialog.done(question ? int(QMessageBox::No) : int(QDialog::Rejected));
    return;
  }
  const auto answer = std::move(answers_.front());
  answers_.pop_front();
  answer(dialog);
  // An answer that left the dialog open would leave it on screen; it counts
  // as closed by its close box.
  if (dialog.isVisible()) dialog.done(QDialog::Rejected);
}

std::optional<QString> DialogScript::NextFolder(const QString& title) {
  shown_.push_back({QStringLiteral("folder"), title, {}, QMessageBox::NoIcon, {}});
  if (folders_.empty()) {
    ++unanswered_;
    return std::nullopt;
  }
  auto folder = folders_.front();
  folders_.pop_front();
  return folder;
}

}  // namespace gui_test
