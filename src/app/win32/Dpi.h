// The screen density of the program's windows: the scale from design pixels
// (96 dots per inch) to the screen's, the form fonts made for a density and
// narrowed until the longest texts fit their design widths, and a form that
// follows a change of density (WM_DPICHANGED).
//
// Everything here runs on the view thread.
#pragma once

#include "app/win32/Win32.h"

namespace app::win32 {

// Design pixels to screen pixels (the screen's dots per inch over 96).
int Scale(int designPixels);

// "MS Sans Serif" at 8 point; the bold banner title at 10 point. Shared,
// never deleted.
HFONT FormFont();
HFONT TitleFont();

// WM_DPICHANGED of a form: the form takes the suggested rectangle, and its
// controls scale their places and sizes and take the fonts made for the new
// density.
void FollowDpiChange(HWND form, WPARAM wParam, LPARAM lParam);
// What FollowDpiChange keeps about a form; at its WM_NCDESTROY.
void ForgetDpi(HWND form);

}  // namespace app::win32
