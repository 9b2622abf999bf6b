// Answers for the front end's modal dialogs, set by a test beforehand.
//
// While one exists, `Dialogs` hands every dialog to it instead of showing
// it: message boxes with one button are recorded and dismissed with OK,
// questions (boxes with Yes and No) go to the next scripted answer (No when
// none is left), the folder browser
// takes the next scripted folder (cancel when none is left), and any other
// dialog goes to the next scripted answer (closed as by its close box when
// none is left). Only one script exists at a time; it lives on the test's
// stack. User-interface thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QDialog;

namespace controls {

class DialogScript {
 public:
  // What was shown, in order.
  struct Shown {
    QString kind;  // "message", "question", "folder" or the dialog's class name
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString details;  // a message box's detailed text
  };

  DialogScript();
  ~DialogScript();
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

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

  // The script in force, or null.
  static DialogScript* Current();

  // For `Dialogs`: answers `dialog` and leaves it closed with its result.
  void Answer(QDialog& dialog);
  // For `Dialogs`: the next folder, or none for cancel.
  std::optional<QString> NextFolder(const QString& title);

 private:
  std::deque<std::optional<QString>> folders_;
  std::deque<std::function<void(QDialog&)>> answers_;
  std::vector<Shown> shown_;
  int unanswered_ = 0;
  DialogScript* previous_;
};

}  // namespace controls
