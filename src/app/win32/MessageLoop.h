// The program's message loops: dispatching with the dialog keys, and the
// modal loop of the program's own dialogs.
//
// Everything here runs on the view thread.
#pragma once

#include <functional>

#include "app/win32/Win32.h"

namespace app::win32 {

// Lets the keyboard navigate the window that `message` goes to (Tab, access
// keys, Enter and Esc as its IDOK and IDCANCEL buttons) and dispatches the
// message otherwise.
void DispatchWithDialogKeys(MSG& message);

// Shows `dialog` with the focus on `focus` and runs messages until `done()`
// holds; every other window of the thread takes no input meanwhile. A quit
// message ends the loop and is posted again for the outer loop.
void RunModal(HWND dialog, HWND focus, const std::function<bool()>& done);

}  // namespace app::win32
