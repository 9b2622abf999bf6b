// The icons of the program's resources, at the screen's density.
//
// View thread only; the icons are shared (never destroyed).
#pragma once

#include "app/win32/Win32.h"

namespace app::win32 {

// The icon `id` of the program's resources at the given design size.
HICON LoadProgramIcon(int id, int designSize);

}  // namespace app::win32
