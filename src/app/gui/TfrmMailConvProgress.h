// `TfrmMailConvProgress`, the progress window of the mail migration: the
// two folders of the run, the mailbox being converted, a bar and the
// message count.
//
// Created on demand with no owner and freed by the code that created it
// (`GuiMigrationUi`); its close box only hides it. The mail conversion runs
// without processing window messages, so every setter repaints at once.
// User-interface thread only.
#pragma once

#include <QWidget>
#include <memory>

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

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::unique_ptr<Ui::TfrmMailConvProgress> ui_;
};

}  // namespace app
