#include "app/qt/controls/TEdit97.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>

#include "app/qt/controls/SystemColor.h"

namespace controls {

namespace {

// The palette the border is drawn from: the application's, because the
// control's own palette carries its client colour in the base role.
QPalette SystemPalette(const QWidget* widget) {
  return QApplication::palette(widget);
}

}  // namespace

TEdit97::TEdit97(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // The border band is painted by this control, so the text keeps out of it.
  setTextMargins(kBorder, kBorder, kBorder, kBorder);
  setAttribute(Qt::WA_Hover);
  SetColor(SystemColor(SystemPalette(this), SysColor::Window));
  resize(width(), 19);
}

QRect TEdit97::ClientRect() const {
  return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

QColor TEdit97::Color() const {
  return palette().color(QPalette::Active, QPalette::Base);
}

void TEdit97::SetColor(const QColor& color) {
  QPalette p = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Base, color);
  }
  setPalette(p);
}

void TEdit97::AdjustHeight() {
  resize(width(), QFontMetrics(font()).height() + 2 * kBorder);
}

bool TEdit97::event(QEvent* e) {
  const bool handled = QLineEdit::event(e);
  // Polishing comes once the control has its place and font in a finished
  // form: the point at which its height is settled.
  if (e->type() == QEvent::Polish) AdjustHeight();
  return handled;
}

void TEdit97::changeEvent(QEvent* e) {
  QLineEdit::changeEvent(e);
  switch (e->type()) {
    case QEvent::EnabledChange:
      SetColor(
          SystemColor(SystemPalette(this), isEnabled() ? SysColor::Window : SysColor::BtnFace));
      break;
    case QEvent::FontChange:
      AdjustHeight();
      break;
    default:
      break;
  }
}

void TEdit97::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  QPainter painter(this);
  RedrawBorder(painter);
}

void TEdit97::enterEvent(QEnterEvent* e) {
  QLineEdit::enterEvent(e);
  mouseOver_ = true;
  update();
}

void TEdit97::leaveEvent(QEvent* e) {
  QLineEdit::leaveEvent(e);
  mouseOver_ = false;
  update();
}

void TEdit97::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  update();
}

void TEdit97::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  update();
}

void TEdit97::RedrawBorder(QPainter& painter) const {
  const QPalette system = SystemPalette(this);
  const int w = width();
  const int h = height();
  if (w < 2 * kBorder || h < 2 * kBorder) return;
  const auto line = [&](int x, int y, int lw, int lh, SysColor color) {
    painter.fillRect(x, y, lw, lh, SystemColor(system, color));
  };
  // Ring 1, a sunken hairline: shadow top and left, highlight bottom and
  // right; the bottom and right lines own the two far corners.
  line(0, 0, w, 1, SysColor::BtnShadow);
  line(0, 0, 1, h, SysColor::BtnShadow);
  line(0, h - 1, w, 1, SysColor::BtnHighlight);
  line(w - 1, 0, 1, h, SysColor::BtnHighlight);
  // Ring 2, flat: button face top and left, 3-D light bottom and right,
  // which again own the far corners.
  line(1, 1, 1, h - 3, SysColor::BtnFace);
  line(1, 1, w - 3, 1, SysColor::BtnFace);
  line(1, h - 2, w - 2, 1, SysColor::Light3D);
  line(w - 2, 1, 1, h - 2, SysColor::Light3D);
  // Ring 3 keeps the window colour, even around a disabled client area.
  line(2, 2, w - 4, 1, SysColor::Window);
  line(2, h - 3, w - 4, 1, SysColor::Window);
  line(2, 2, 1, h - 4, SysColor::Window);
  line(w - 3, 2, 1, h - 4, SysColor::Window);
}

}  // namespace controls
