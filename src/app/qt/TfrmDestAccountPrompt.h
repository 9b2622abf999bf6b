// `TfrmDestAccountPrompt`, the modal prompt that asks which 3.6 account
// receives the converted mail, with one image combo box row per account.
//
// Created on demand with no owner and freed by the code that created it;
// owns its image list `SmallImages`. It closes by Proceed (accepted) or by
// its close box (rejected); Esc does nothing. User-interface thread only.
#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmDestAccountPrompt;
}

namespace controls {
class TComboBoxEx;
class TImageList;
}  // namespace controls

namespace app {

class TfrmDestAccountPrompt : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDestAccountPrompt(QWidget* parent = nullptr);
  ~TfrmDestAccountPrompt() override;

  QLabel* Label1;
  QLabel* Image1;
  controls::TComboBoxEx* cboAccounts;
  controls::TImageList* SmallImages;
  QPushButton* btnProceed;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  std::unique_ptr<Ui::TfrmDestAccountPrompt> ui_;
};

}  // namespace app
