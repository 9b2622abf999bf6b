#include "app/win32/ProgressWindow.h"

#include <algorithm>

#include "ResourceIds.h"
#include "app/win32/ControlIds.h"
#include "app/win32/Dpi.h"
#include "app/win32/Form.h"
#include "app/win32/Panel.h"
#include "app/win32/ProgramIcon.h"
#include "app/win32/WindowClass.h"

namespace app::win32 {

ProgressWindow::ProgressWindow(const std::string& sourceFolder, const std::string& destFolder) {
  RegisterWindowClass(kProgressWindowClass, OwnedWindowProcedure<ProgressWindow>,
                      ::GetSysColorBrush(COLOR_BTNFACE), LoadProgramIcon(IDI_PROGRAM, 32));
  window_ = CreateForm(kProgressWindowClass, L"Mail conversion progress", 459, 138, nullptr, this);
  HWND panel = CreatePanel(window_, 8, 8, 443, 121, kIdProgressPanel, PanelLook::ButtonFace,
                           BDR_SUNKENOUTER | BDR_RAISEDINNER);
  CreateChild(panel, WC_STATICW, L"Source folder:", SS_RIGHT | SS_NOPREFIX, 8, 8, 66, 13, -1);
  CreateChild(panel, WC_STATICW, L"Dest folder:", SS_RIGHT | SS_NOPREFIX, 8, 28, 66, 13, -1);
  lblSourceFolder_ =
      CreateChild(panel, WC_STATICW, L"???", SS_NOPREFIX, 80, 8, 10, 13, kIdSourceFolder);
  lblDestFolder_ =
      CreateChild(panel, WC_STATICW, L"???", SS_NOPREFIX, 80, 28, 10, 13, kIdDestFolder);
  lblMailbox_ = CreateChild(panel, WC_STATICW, L"Processing mailbox ??", SS_NOPREFIX, 9, 56, 10, 13,
                            kIdMailbox);
  pb_ = CreateChild(panel, PROGRESS_CLASSW, L"", 0, 9, 76, 424, 16, kIdProgressBar);
  ::SendMessageW(pb_, PBM_SETRANGE32, 0, 100);
  lblProgress_ = CreateChild(panel, WC_STATICW, L"(?? out of ?? messages)", SS_NOPREFIX, 24, 96, 10,
                             13, kIdMessageCount);
  for (HWND label : {lblSourceFolder_, lblDestFolder_, lblMailbox_, lblProgress_}) {
    SizeToText(label);
  }
  SetLabel(lblSourceFolder_, Wide(sourceFolder));
  SetLabel(lblDestFolder_, Wide(destFolder));
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
}

ProgressWindow::~ProgressWindow() {
  if (window_ != nullptr) {
    ReleaseWindow(window_);
    ::DestroyWindow(window_);
  }
}

void ProgressWindow::SetLabel(HWND label, const std::wstring& text) {
  if (WindowText(label) == text) return;
  ::SetWindowTextW(label, text.c_str());
  SizeToText(label);
}

// A state without a mailbox is dropped whole, its position and count text included, so the
// placeholders stay until a mailbox is named.
void ProgressWindow::ShowState(const ui::ProgressState& state) {
  if (state.mailbox.empty()) return;
  // A bar whose range is empty shows as empty, not full.
  const int range = std::max(state.messageCount, 1);
  // `range_` starts at -1 and `range` is at least 1, so the first state always enters. The range
  // must be set before the position, because the bar limits a position to its range: 250 of 400
  // would stop at 100 under the range set at creation.
  if (state.mailbox != mailbox_ || range != range_) {
    mailbox_ = state.mailbox;
    range_ = range;
    SetLabel(lblMailbox_, Wide(state.mailbox));
    ::SendMessageW(pb_, PBM_SETRANGE32, 0, range);
  }
  ::SendMessageW(pb_, PBM_SETPOS, static_cast<WPARAM>(state.position), 0);
  if (!state.countText.empty()) SetLabel(lblProgress_, Wide(state.countText));
}

LRESULT ProgressWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Esc comes as the cancel command.
      if (LOWORD(wParam) == kIdCancel && onStop) onStop();
      return 0;
    case WM_DPICHANGED:
      FollowDpiChange(window, wParam, lParam);
      return 0;
    case WM_NCDESTROY:
      ForgetDpi(window);
      break;
    case WM_CLOSE:
      // The window goes with the run; closing it asks to stop the run.
      if (onStop) onStop();
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace app::win32
