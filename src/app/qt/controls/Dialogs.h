// The one way the front end opens a modal dialog: message boxes, the folder
// browser and its own dialogs all go through a `Dialogs`.
//
// `Dialogs::System()` shows them to the user, as the program does. A window
// is given the Dialogs it opens its dialogs through (the system's unless
// told otherwise), so that a test can give it one that answers each dialog
// at once instead (tests/gui/DialogScript.h) and no test ever waits in a
// modal loop. User-interface thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace controls {

class Dialogs {
 public:
  Dialogs() = default;
  virtual ~Dialogs() = default;
  Dialogs(const Dialogs&) = delete;
  Dialogs& operator=(const Dialogs&) = delete;

  // The dialogs shown to the user.
  static Dialogs& System();

  // Shows `dialog` modally and returns its result when it closes. The caller
  // owns the dialog. Use where the caller cannot go on without the answer.
  virtual int ExecModal(QDialog& dialog);

  // Opens `dialog` window-modally and returns at once; `dialog` is freed
  // when it closes. Use where nothing waits for the answer.
  virtual void OpenModal(QDialog* dialog);

  // Opens the folder browser with `title`, offering file-system folders
  // only, and returns at once. `chosen` is called with the chosen folder's
  // full path (in the platform's notation) when the user picks one, and not
  // at all on cancel or failure.
  virtual void BrowseForFolder(QWidget* parent, const QString& title,
                               std::function<void(const QString&)> chosen);

  // A message box with an OK button only; returns when it is dismissed.
  void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                      const QString& text);
  // The same box, opened without waiting for it to be dismissed.
  void OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                      const QString& text);
};

}  // namespace controls
