// The one way the front end opens a modal dialog: message boxes, the folder
// browser and its own dialogs all go through here.
//
// While a `DialogScript` is installed (in tests), nothing is shown: each
// dialog is handed to the script, which answers it at once, so no test ever
// waits in a modal loop. Otherwise the dialogs are shown as usual. Static
// functions; user-interface thread only.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace controls {

class Dialogs {
 public:
  // Shows `dialog` modally and returns its result when it closes. The caller
  // owns the dialog. Use where the caller cannot go on without the answer.
  static int ExecModal(QDialog& dialog);

  // Opens `dialog` window-modally and returns at once; `dialog` is freed
  // when it closes. Use where nothing waits for the answer.
  static void OpenModal(QDialog* dialog);

  // A message box with an OK button only; returns when it is dismissed.
  static void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                             const QString& text);
  // The same box, opened without waiting for it to be dismissed.
  static void OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                             const QString& text);

  // Opens the folder browser with `title`, offering file-system folders
  // only, and returns at once. `chosen` is called with the chosen folder's
  // full path (in the platform's notation) when the user picks one, and not
  // at all on cancel or failure.
  static void BrowseForFolder(QWidget* parent, const QString& title,
                              std::function<void(const QString&)> chosen);
};

}  // namespace controls
