// The system colours the controls are drawn with, taken from a Qt palette.
//
// The controls name their colours as the classic desktop does (window,
// button face, shadow, ...); this maps each to the palette role that plays
// the same part, so the controls follow the user's theme. Pure functions.
#pragma once

#include <QColor>
#include <QPalette>

namespace controls {

enum class SysColor {
  Window,           // background of edits and lists
  WindowText,       // text on `Window`
  BtnFace,          // face of buttons and dialogs
  BtnShadow,        // dark edge of a 3-D element
  BtnHighlight,     // bright edge of a 3-D element
  Light3D,          // the lighter inner edge
  Highlight,        // background of a selected item
  HighlightText,    // text of a selected item
  ActiveCaption,    // title bar of the active window
  InactiveCaption,  // title bar of an inactive window
};

// The colour of `color` in the active group of `palette`.
QColor SystemColor(const QPalette& palette, SysColor color);

}  // namespace controls
