#include "app/qt/FormStyle.h"

#include <QScreen>
#include <QWidget>

namespace app {

QFont FormFont() {
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  font.setFamily(font.defaultFamily());
  font.setPointSize(8);
  // The layouts were drawn for a narrow bitmap font; common sans-serif
  // faces run wider, drawn at four fifths of their width the texts fit.
  font.setStretch(80);
  return font;
}

void ApplyFormStyle(QWidget& form) {
  form.setFont(FormFont());
  form.setFixedSize(form.size());
  // A dialog stays a dialog; the main and progress windows are windows.
  const Qt::WindowFlags kind = form.windowType() == Qt::Dialog ? Qt::Dialog : Qt::Window;
  form.setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::MSWindowsFixedSizeDialogHint);
}

void CenterOnScreen(QWidget& form) {
  const QScreen* screen = form.screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = form.frameGeometry();
  form.move(area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2);
}

}  // namespace app
