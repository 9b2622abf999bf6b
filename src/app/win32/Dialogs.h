// The program's modal dialogs: the destination-account prompt (an image
// combo box of the accounts), the password question, and the message box
// that carries a report below its text. Each shows itself, runs its own
// modal loop (every other window of the program takes no input meanwhile)
// and returns the answer once it has closed.
//
// View thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ui/WindowViews.h"
#include "app/win32/Win32.h"

namespace app::win32 {

// TfrmDestAccountPrompt. The first row is preselected; Proceed, Enter and
// the close box all keep the selected row (-1 when there are no rows). Esc
// does nothing: the prompt has no cancel button.
int ChooseAccountDialog(const std::vector<std::wstring>& accountNames);

// The password question: the notice (if any) above it, the password edit
// and the keep-protection check box. `given` false when the user cancelled.
ui::PasswordAnswer PasswordDialog(HWND owner, const ui::PasswordQuestion& question);

// A message box with OK only, which has the focus (Enter, Esc and Space
// close the box); with details, a Show Details... button (Alt+D) opens them
// below the buttons in a read-only field the user can select and copy, and
// closes them again.
void MessageDialog(HWND owner, const ui::MessageBoxRequest& box);

}  // namespace app::win32
