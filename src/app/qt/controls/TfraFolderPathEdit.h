// `TfraFolderPathEdit`: the folder path picker, a flat edit holding a folder
// path and a browse button beside it that opens the folder browser.
//
// The owner reads and writes the path through `edtSaveTo` and may listen to
// its textChanged signal, which also fires when a browsed folder is put in.
// The folder browser opens through the frame's `Dialogs` (the system's
// unless UseDialogs says otherwise). Child controls are owned by the frame.
// User-interface thread only.
#pragma once

#include <QFrame>
#include <functional>

class QToolButton;

namespace controls {

class Dialogs;
class TEdit97;

class TfraFolderPathEdit : public QFrame {
  Q_OBJECT

 public:
  // The frame's layout at this width; a wider frame stretches the edit and
  // keeps the button at its right edge.
  static constexpr int kDesignWidth = 269;
  static constexpr int kDesignHeight = 23;

  explicit TfraFolderPathEdit(QWidget* parent = nullptr);

  TEdit97* edtSaveTo;
  QToolButton* btnBrowseSaveTo;  // never takes the keyboard focus

  void btnBrowseSaveToClick();

  // Opens the folder browser and returns at once; `chosen` gets the full
  // path of the folder the user picks, and is not called on cancel or on
  // any failure while browsing.
  void BrowseForFolder(std::function<void(const QString&)> chosen);

  // Opens the folder browser through `dialogs`, which outlives the frame.
  void UseDialogs(Dialogs& dialogs) { dialogs_ = &dialogs; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  Dialogs* dialogs_;
};

}  // namespace controls
