// `TfrmMailConvProgress`, the progress window of the mail migration: the
// two folders of the run, the mailbox being converted, a bar and the
// message count.
//
// Created on demand with no owner and freed by the code that created it
// (`QtViews`). Esc and its close box ask to stop the run (`onStop`); the
// window stays. Changes are painted with the next paint of the event loop,
// never at once. User-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/ui/WindowViews.h"

class QFrame;
class QLabel;
class QProgressBar;

namespace Ui {
class TfrmMailConvProgress;
}

namespace app {

class TfrmMailConvProgress : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMailConvProgress(QWidget* parent = nullptr);
  ~TfrmMailConvProgress() override;

  QFrame* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* lblSourceFolder;
  QLabel* lblDestFolder;
  QLabel* lblMailbox;
  QProgressBar* pb;
  QLabel* lblProgress;

  void SetFolders(const QString& sourceFolder, const QString& destFolder);
  // The mailbox in work and the bar's maximum.
  void SetMailbox(const QString& mailboxPath, int messageCount);
  // The bar's position and the count text.
  void SetMessage(int position, const QString& text);
  // The progress the run has reached; texts left empty keep what is shown.
  void ShowState(const ui::ProgressState& state);

  // Esc or the close box: the user asks to stop the run.
  std::function<void()> onStop;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  std::unique_ptr<Ui::TfrmMailConvProgress> ui_;
};

}  // namespace app
