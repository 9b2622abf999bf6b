// Answers for the front end's modal dialogs, set by a test beforehand: the
// `controls::Dialogs` a test gives the windows it drives.
//
// Nothing is shown: message boxes with one button are recorded and dismissed
// with OK, questions (boxes with Yes and No) go to the next scripted answer
// (No when none is left), the folder browser takes the next scripted folder
// (cancel when none is left), and any other dialog goes to the next scripted
// answer (closed as by its close box when none is left). It outlives the
// windows given it. User-interface thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/qt/controls/Dialogs.h"

class QDialog;

namespace gui_test {

class DialogScript final : public controls::Dialogs {
 public:
  // What was shown, in order.
  struct Shown {
    QString kind;  // "message", "question", "folder" or the dialog's class name
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString details;  // a message box's detailed text
  };

  // The next folder browser picks `path`, or is cancelled.
  void ChooseFolder(const QString& path) { folders_.push_back(path); }
  void CancelFolder() { folders_.push_back(std::nullopt); }

  // The next dialog other than a message box or the folder browser is
  // passed to `answer`, which closes it (accept, a button click, close()).
  void Then(std::function<void(QDialog&)> answer) { answers_.push_back(std::move(answer)); }

  const std::vector<Shown>& History() const { return shown_; }
  // The message boxes shown, in order.
  std::vector<Shown> Messages() const;
  // Dialogs that came when no answer was left for them.
  int Unanswered() const { return unanswered_; }

  // Dialogs: each is answered at once.
  int ExecModal(QDialog& dialog) override;
  void OpenModal(QDialog* dialog) override;
  void BrowseForFolder(QWidget* parent, const QString& title,
                       std::function<void(const QString&)> chosen) override;

 private:
  // Answers `dialog` and leaves it closed with its result.
  void Answer(QDialog& dialog);
  // The next folder, or none for cancel.
  std::optional<QString> NextFolder(const QString& title);

  std::deque<std::optional<QString>> folders_;
  std::deque<std::function<void(QDialog&)>> answers_;
  std::vector<Shown> shown_;
  int unanswered_ = 0;
};

}  // namespace gui_test
