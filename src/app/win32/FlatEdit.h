// TEdit97: a single-line edit with a flat three-pixel border of its own
// (a sunken hairline, a flat line, a line in the window colour) instead of
// the system's sunken 3-D border, as tall as its font's cell plus 6.
//
// A subclassed system edit: everything else (text, change notifications,
// keys) is the edit's own. View thread only.
#pragma once

#include "app/win32/Win32.h"

namespace app::win32 {

// Creates the edit at design coordinates (its height follows its font).
HWND CreateFlatEdit(HWND parent, int x, int y, int width, int id);

}  // namespace app::win32
