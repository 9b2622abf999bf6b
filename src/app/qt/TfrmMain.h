// `TfrmMain`, the main window: the v35 folder and the "Save to" folder, the
// three conversion boxes, Convert and Close. A view over the window logic
// (`ui::MainWindowLogic`), which holds the rules and runs the migration on a
// worker thread; `QtViews` shows what it asks for.
//
// Created by `main` and owned there; its controls are its children. Its
// dialogs open through the `controls::Dialogs` it is given (the system's
// unless a test gives its own), which outlives it. User-interface thread only.
#pragma once

#include <QWidget>
#include <memory>

#include "app/qt/QtViews.h"
#include "app/ui/MainWindowLogic.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace Ui {
class TfrmMain;
}

namespace controls {
class Dialogs;
class TfraFolderPathEdit;
}  // namespace controls

namespace app {

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  explicit TfrmMain(controls::Dialogs& dialogs, QWidget* parent = nullptr);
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

  // Either folder text changed: the logic applies the Convert rule.
  void fraFolderPathEdit1edtSaveToChange();
  void btnCloseClick();
  // Starts one migration run; returns at once.
  void btnConvertClick();

  const ui::MainWindowLogic& Logic() const { return logic_; }
  QtViews& Views() { return views_; }
  // The state the last run left; read it while no run is under way.
  const RunState& LastRun() const { return logic_.LastRun(); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  std::unique_ptr<Ui::TfrmMain> ui_;
  controls::Dialogs& dialogs_;
  QtViews views_{*this, dialogs_};
  // After the views, which it uses until its run has ended.
  ui::MainWindowLogic logic_{views_};
  bool centred_ = false;
};

}  // namespace app
