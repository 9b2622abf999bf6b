#include "gui/GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include "app/qt/FormStyle.h"

namespace gui_test {

void UseProgramLook() {
  QApplication::setFont(app::FormFont());
}

void UseDistinctPalette() {
  QPalette palette = QApplication::palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, QColor(0xff, 0xff, 0xf0));
    palette.setColor(group, QPalette::Button, QColor(0xd4, 0xd0, 0xc8));
    palette.setColor(group, QPalette::Window, QColor(0xd4, 0xd0, 0xc8));
    palette.setColor(group, QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(group, QPalette::Light, QColor(0xff, 0xff, 0xff));
    palette.setColor(group, QPalette::Midlight, QColor(0xe0, 0xe0, 0xe0));
    palette.setColor(group, QPalette::Highlight, QColor(0x31, 0x6a, 0xc5));
    // One step of blue below the white of Light, so that an exact comparison tells 0xfffffe from
    // 0xffffff.
    palette.setColor(group, QPalette::HighlightedText, QColor(0xff, 0xff, 0xfe));
    palette.setColor(group, QPalette::Text, QColor(0x00, 0x00, 0x00));
  }
  QApplication::setPalette(palette);
}

void SaveScreenshot(QWidget& widget, const QString& name) {
  const QString folder = QStringLiteral(VI36_SCREENSHOT_DIR);
  QDir().mkpath(folder);
  widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool ShowAndWait(QWidget& window, bool activate) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  if (!activate) return true;
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

void DrainEvents() {
  // Handling an event can post another; a few rounds deliver those too.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

QImage Grab(QWidget& widget) {
  // RGB32 fixes alpha at 0xff, so two grabs compare by colour alone.
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace gui_test
