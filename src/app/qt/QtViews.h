// The Qt windows as the views of the window logic: the main window's
// controls, the progress window, the account prompt, the password dialog
// and the message boxes, each opened through the `controls::Dialogs` it is
// given.
//
// Owned by the main window, which it refers to; owns the progress window
// while it is open. Posted tasks run on the thread of the Qt event loop and
// are dropped when this object is gone. Everything but `Post` runs on that
// thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/ui/WindowViews.h"

class QWidget;

namespace controls {
class Dialogs;
}

namespace app {

class TfrmMain;
class TfrmMailConvProgress;

class QtViews final : public ui::WindowViews {
 public:
  // Both outlive this object.
  QtViews(TfrmMain& mainWindow, controls::Dialogs& dialogs);
  ~QtViews() override;
  QtViews(const QtViews&) = delete;
  QtViews& operator=(const QtViews&) = delete;

  // The caption of the program's own message boxes.
  static QString ProgramTitle();

  // Called when the user asks the progress window to stop the run.
  std::function<void()> onStop;

  // The progress window while it is open, else null.
  TfrmMailConvProgress* frmMailConvProgress() const { return progress_.get(); }

  void Post(std::function<void()> task) override;
  void SetFolderTexts(const std::string& sourceFolder, const std::string& destFolder) override;
  void SetMainWindowEnabled(bool enabled) override;
  void SetConvertEnabled(bool enabled) override;
  void CloseMainWindow() override;
  void OpenProgressWindow(const std::string& sourceFolder, const std::string& destFolder) override;
  void ShowProgress(const ui::ProgressState& state) override;
  void CloseProgressWindow() override;
  void ShowMessageBox(const ui::MessageBoxRequest& box, std::function<void()> closed) override;
  void AskYesNo(const std::string& text, const std::string& caption,
                std::function<void(bool)> answer) override;
  void ChooseAccount(const std::vector<std::string>& accountNames,
                     std::function<void(int)> answer) override;
  void AskPassword(const ui::PasswordQuestion& question,
                   std::function<void(ui::PasswordAnswer)> answer) override;

 private:
  // The window a box of the run belongs to: the progress window while it is
  // open, else the main window unless it is disabled (a child of a disabled
  // window would take no input either).
  QWidget* BoxParent() const;

  TfrmMain& mainWindow_;
  controls::Dialogs& dialogs_;
  std::unique_ptr<TfrmMailConvProgress> progress_;
  QObject context_;  // posted tasks die with it
};

}  // namespace app
