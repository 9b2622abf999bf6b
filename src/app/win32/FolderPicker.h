// TfraFolderPathEdit: a flat edit holding a folder path and a small browse
// button beside it that opens the shell's folder browser and puts the chosen
// folder into the edit. The browse button is drawn on the frame and never
// takes the keyboard focus.
//
// The frame passes the edit's notifications (EN_CHANGE with the edit's
// number) on to its parent. View thread only.
#pragma once

#include <optional>
#include <string>

#include "app/win32/Win32.h"

namespace app::win32 {

// A picker of design width `width` (the browse button at its right edge, the
// edit filling the rest) whose edit has the number `editId`.
HWND CreateFolderPicker(HWND parent, int x, int y, int width, int pickerId, int editId);

// The shell's folder browser: the chosen file-system folder, or none when
// the user cancelled or chose something that is no folder on disk.
std::optional<std::wstring> BrowseForFolder(HWND owner);

}  // namespace app::win32
