// `TEdit97`: a single-line edit with a flat look. Instead of the style's
// frame it draws a three-pixel border of its own (a sunken hairline, a flat
// line, a line in the window colour) around a client area that is button
// face while disabled; its height follows its font.
//
// A plain QLineEdit otherwise, owned by its parent widget. User-interface
// thread only.
#pragma once

#include <QLineEdit>

namespace controls {

class TEdit97 : public QLineEdit {
  Q_OBJECT

 public:
  // The width of the border band on every side.
  static constexpr int kBorder = 3;

  explicit TEdit97(QWidget* parent = nullptr);

  // The area inside the border, where the text is.
  QRect ClientRect() const;
  // The client colour: window when enabled, button face when disabled.
  QColor Color() const;
  // Whether the pointer is over the control. The border looks the same
  // either way; the record is kept for a look that may one day differ.
  bool IsMouseOver() const { return mouseOver_; }

 protected:
  bool event(QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  // Height := the font's cell height plus the border above and below.
  void AdjustHeight();
  void SetColor(const QColor& color);
  void RedrawBorder(QPainter& painter) const;

  bool mouseOver_ = false;
};

}  // namespace controls
