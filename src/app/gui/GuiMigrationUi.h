// The windows' side of a migration run: message boxes, the progress window,
// the destination-account prompt and the password dialog, all modal where
// the run waits for an answer.
//
// One instance lives for one run, on the stack of the main window's Convert
// handler; it owns the progress window (`frmMailConvProgress`) while the
// mail migration shows it. Every dialog opens through `controls::Dialogs`.
// User-interface thread only.
#pragma once

#include <QString>
#include <memory>

#include "mail/MigrationUi.h"

class QWidget;

namespace app {

class TfrmMailConvProgress;

class GuiMigrationUi : public mail::MigrationUi {
 public:
  // `mainWindow` is disabled and enabled by the run; it outlives this object.
  explicit GuiMigrationUi(QWidget& mainWindow);
  ~GuiMigrationUi() override;
  GuiMigrationUi(const GuiMigrationUi&) = delete;
  GuiMigrationUi& operator=(const GuiMigrationUi&) = delete;

  // The caption of the program's simple message boxes.
  static QString ProgramTitle();

  void ShowMessageBox(const std::string& text, const std::string& caption,
                      mail::MessageIcon icon) override;
  void ShowMessage(const std::string& text) override;
  void SetMainWindowEnabled(bool enabled) override;
  void ShowProgress(const std::string& sourceFolder, const std::string& destFolder) override;
  void SetProgressMailbox(const std::string& mailboxPath, int messageCount) override;
  void SetProgressMessage(int position, const std::string& text) override;
  void CloseProgress() override;
  int ChooseDestinationAccount(const std::vector<std::string>& accountNames) override;
  bool RequestPassword(const std::string& fileName, std::string& password) override;
  void ProcessPendingMessages() override;

  // The progress window while it exists, else null.
  TfrmMailConvProgress* frmMailConvProgress() const { return progress_.get(); }

 private:
  QWidget& mainWindow_;
  std::unique_ptr<TfrmMailConvProgress> progress_;
};

}  // namespace app
