#include "app/qt/controls/TfraFolderPathEdit.h"

#include <QIcon>
#include <QResizeEvent>
#include <QToolButton>

#include "app/qt/controls/Dialogs.h"
#include "app/qt/controls/TEdit97.h"

namespace controls {

TfraFolderPathEdit::TfraFolderPathEdit(QWidget* parent)
    : QFrame(parent), dialogs_(&Dialogs::System()) {
  setObjectName(QStringLiteral("TfraFolderPathEdit"));
  resize(kDesignWidth, kDesignHeight);

  btnBrowseSaveTo = new QToolButton(this);
  btnBrowseSaveTo->setObjectName(QStringLiteral("btnBrowseSaveTo"));
  btnBrowseSaveTo->setGeometry(245, 1, 23, 22);
  btnBrowseSaveTo->setFocusPolicy(Qt::NoFocus);
  btnBrowseSaveTo->setIcon(QIcon(QStringLiteral(":/images/browse.png")));
  btnBrowseSaveTo->setIconSize(QSize(16, 16));

  edtSaveTo = new TEdit97(this);
  edtSaveTo->setObjectName(QStringLiteral("edtSaveTo"));
  edtSaveTo->setGeometry(0, 2, 241, 19);

  // Tabbing onto the frame lands in its edit.
  setFocusProxy(edtSaveTo);
  connect(btnBrowseSaveTo, &QToolButton::clicked, this, [this] { btnBrowseSaveToClick(); });
}

void TfraFolderPathEdit::btnBrowseSaveToClick() {
  BrowseForFolder([this](const QString& path) { edtSaveTo->setText(path); });
}

void TfraFolderPathEdit::BrowseForFolder(std::function<void(const QString&)> chosen) {
  try {
    dialogs_->BrowseForFolder(this, QStringLiteral("Please select the folder:"), std::move(chosen));
  } catch (...) {
    // A browser that fails counts as cancelled: the edit keeps its text.
  }
}

void TfraFolderPathEdit::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  // Anchors: the button keeps its distance to the right edge, the edit
  // stretches with the frame. Only the horizontal layout follows the size,
  // so an owner may still move the two up or down.
  const int w = e->size().width();
  btnBrowseSaveTo->move(w - (kDesignWidth - 245), btnBrowseSaveTo->y());
  edtSaveTo->resize(w - (kDesignWidth - 241), edtSaveTo->height());
}

}  // namespace controls
