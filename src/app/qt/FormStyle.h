// The look the program's windows share: the default sans-serif font at
// 8 point, a fixed size with only a close box among the border icons, and
// a place in the middle of the screen when shown.
//
// Free functions on a window the caller owns; user-interface thread only.
#pragma once

#include <QFont>

class QWidget;

namespace app {

// The platform's default sans-serif at 8 point.
QFont FormFont();

// Font, fixed client size (the window's current size) and border icons.
void ApplyFormStyle(QWidget& form);

// Moves a top-level window to the middle of the screen it is on.
void CenterOnScreen(QWidget& form);

}  // namespace app
