// Panels of the program's forms, and the colours of the static controls on
// them and on the forms.
//
// Everything here runs on the view thread.
#pragma once

#include "app/win32/Win32.h"

namespace app::win32 {

// A panel: a child window that paints its background and a bevel
// (DrawEdge's edge flags, 0 for none), passes its children's notifications
// to its parent and gives static children its background.
enum class PanelLook { White, ButtonFace };
HWND CreatePanel(HWND parent, int x, int y, int width, int height, int id, PanelLook look,
                 UINT edge);

// The background brush and colour a static child of `look` paints with.
LRESULT StaticColours(HDC dc, PanelLook look);

}  // namespace app::win32
