// `TfrmMain`, the main window: the v35 folder and the "Save to" folder, the
// three conversion boxes, Convert and Close. Convert runs one migration on
// the user-interface thread through `GuiMigrationUi`.
//
// Created by `main` and owned there; its controls are its children.
// User-interface thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "app/run/MigrationRun.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TfrmMain;
}

namespace controls {
class TfraFolderPathEdit;
}

namespace app {

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  QFrame* Panel1;
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QCheckBox* chkConvertMail;
  QCheckBox* chkConvertAddressBook;
  controls::TfraFolderPathEdit* fraSource;
  QLabel* Label3;
  controls::TfraFolderPathEdit* fraDest;
  QLabel* Label4;
  QPushButton* btnConvert;
  QPushButton* btnClose;
  QCheckBox* chkConvertSignatures;
  QCheckBox* CheckBox4;

  // Convert is enabled exactly when both folder texts are non-empty.
  void fraFolderPathEdit1edtSaveToChange();
  void btnCloseClick();
  // One migration run, start to finish.
  void btnConvertClick();

  // The state the last run left, for the conversions and for tests.
  const RunState& LastRun() const { return runState_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  std::unique_ptr<Ui::TfrmMain> ui_;
  RunState runState_;
  bool running_ = false;
  bool centred_ = false;
};

}  // namespace app
