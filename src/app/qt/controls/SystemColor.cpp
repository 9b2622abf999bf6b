#include "app/qt/controls/SystemColor.h"

namespace controls {

QColor SystemColor(const QPalette& palette, SysColor color) {
  const auto role = [&](QPalette::ColorRole r) { return palette.color(QPalette::Active, r); };
  switch (color) {
    case SysColor::Window:
      return role(QPalette::Base);
    case SysColor::WindowText:
      return role(QPalette::Text);
    case SysColor::BtnFace:
      return role(QPalette::Button);
    case SysColor::BtnShadow:
      return role(QPalette::Dark);
    case SysColor::BtnHighlight:
      return role(QPalette::Light);
    case SysColor::Light3D:
      return role(QPalette::Midlight);
    case SysColor::Highlight:
      return role(QPalette::Highlight);
    case SysColor::HighlightText:
      return role(QPalette::HighlightedText);
    case SysColor::ActiveCaption:
      // A palette has no title bar roles. Qt's own classic style paints
      // active title bars in navy and inactive ones in grey; so do we.
      return QColor(0x00, 0x00, 0x80);
    case SysColor::InactiveCaption:
      return QColor(0x80, 0x80, 0x80);
  }
  return {};
}

}  // namespace controls
