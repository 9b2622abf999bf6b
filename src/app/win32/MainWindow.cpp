#include "app/win32/MainWindow.h"

#include <exception>

#include "ResourceIds.h"
#include "app/ui/WindowRun.h"
#include "app/win32/ControlIds.h"
#include "app/win32/Dpi.h"
#include "app/win32/FolderPicker.h"
#include "app/win32/Form.h"
#include "app/win32/Panel.h"
#include "app/win32/ProgramIcon.h"
#include "app/win32/WindowClass.h"

namespace app::win32 {

namespace {

// The tick is set by message, which sends no click notification. Passing 0 as the style leaves the
// box out of the tab order.
HWND CheckBox(HWND parent, const wchar_t* text, int x, int y, int width, int id, bool ticked,
              DWORD style = WS_TABSTOP) {
  HWND box = CreateChild(parent, WC_BUTTONW, text, BS_AUTOCHECKBOX | style, x, y, width, 17, id);
  ::SendMessageW(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  return box;
}

}  // namespace

MainWindow::MainWindow() {
  RegisterWindowClass(kMainWindowClass, OwnedWindowProcedure<MainWindow>,
                      ::GetSysColorBrush(COLOR_BTNFACE), LoadProgramIcon(IDI_PROGRAM, 32));
  window_ = CreateForm(kMainWindowClass, L"Mail converter", 347, 241, nullptr, this);
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(LoadProgramIcon(IDI_PROGRAM, 16)));
  views_ = std::make_unique<Win32Views>();
  logic_ = std::make_unique<ui::MainWindowLogic>(*views_);
  CreateControls();
  views_->Bind(MainWindowControls{window_, sourceEdit_, destEdit_, btnConvert_});
  bound_ = true;
  views_->onStop = [this] { logic_->StopClicked(); };
}

MainWindow::~MainWindow() {
  logic_.reset();
  views_.reset();
  if (window_ != nullptr) {
    ReleaseWindow(window_);
    ::DestroyWindow(window_);
  }
}

void MainWindow::CreateControls() {
  // Created in tab order: the banner (never focused), the mail and address
  // book boxes, the two pickers' edits, Convert, Close, the signatures box.
  HWND panel = CreatePanel(window_, 5, 4, 336, 57, kIdBanner, PanelLook::White, BDR_SUNKENOUTER);
  HWND image = CreateChild(panel, WC_STATICW, L"", SS_ICON | SS_REALSIZEIMAGE, 8, 9, 32, 32, -1);
  ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(LoadProgramIcon(IDI_PROGRAM, 32)), 0);
  HWND title = CreateChild(panel, WC_STATICW, L"Welcome to Torvane migration utility",
                           SS_LEFT | SS_NOPREFIX, 48, 8, 279, 16, -1);
  ::SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(TitleFont()), FALSE);
  CreateChild(panel, WC_STATICW,
              L"This program will convert your 3.5 mail and address book to the 3.6 format.",
              SS_LEFT | SS_NOPREFIX, 48, 24, 273, 33, -1);

  const RunRequest& choices = logic_->Choices();
  chkConvertMail_ =
      CheckBox(window_, L"Convert &mail", 16, 68, 137, kIdConvertMail, choices.convertMail);
  chkConvertAddressBook_ = CheckBox(window_, L"Convert &address book", 16, 87, 137,
                                    kIdConvertAddressBook, choices.convertAddressBook);
  CreateFolderPicker(window_, 62, 152, 280, kIdSourcePicker, kIdSourceEdit);
  CreateFolderPicker(window_, 62, 180, 280, kIdDestPicker, kIdDestEdit);
  // The edit is a child of the picker's frame, not of this window, so it takes two lookups.
  sourceEdit_ = ::GetDlgItem(::GetDlgItem(window_, kIdSourcePicker), kIdSourceEdit);
  destEdit_ = ::GetDlgItem(::GetDlgItem(window_, kIdDestPicker), kIdDestEdit);
  // Has the number that DispatchWithDialogKeys sends for Enter, as Close below has the one for
  // Esc, so keys and buttons arrive at the same cases in Command.
  btnConvert_ = CreateChild(window_, WC_BUTTONW, L"&Convert", BS_DEFPUSHBUTTON | WS_TABSTOP, 97,
                            214, 73, 23, kIdOk);
  CreateChild(window_, WC_BUTTONW, L"&Close", BS_PUSHBUTTON | WS_TABSTOP, 177, 214, 73, 23,
              kIdCancel);
  chkConvertSignatures_ = CheckBox(window_, L"Convert &signatures", 16, 105, 169,
                                   kIdConvertSignatures, choices.convertSignatures);
  // Looks like the other boxes but states a fact: unticked, disabled and without a tab stop.
  HWND notice = CheckBox(window_, L"Because of design changes, message rules cannot be migrated",
                         16, 124, 321, kIdRulesNotice, false, 0);
  ::EnableWindow(notice, FALSE);
  // Right-aligned labels ending at 55; they may reach further left than
  // their design place, so that a wider face does not wrap them.
  CreateChild(window_, WC_STATICW, L"v35 folder", SS_RIGHT | SS_NOPREFIX, 0, 156, 55, 13,
              kIdSourceLabel);
  CreateChild(window_, WC_STATICW, L"Save to", SS_RIGHT | SS_NOPREFIX, 0, 184, 55, 13,
              kIdDestLabel);

  // The start texts; the change handler is not bound yet, so Convert keeps
  // its design state (enabled, as both texts are filled).
  ::SetWindowTextW(sourceEdit_, Wide(logic_->SourceFolder()).c_str());
  ::SetWindowTextW(destEdit_, Wide(logic_->DestFolder()).c_str());
  ::EnableWindow(btnConvert_, logic_->ConvertEnabled() ? TRUE : FALSE);
  // The first activation, when Show displays the window, puts the focus here.
  focus_ = chkConvertMail_;
}

void MainWindow::Show() {
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
}

void MainWindow::FolderEditChanged() {
  bool held = true;
  const std::string source = NarrowExactly(WindowText(sourceEdit_), held);
  logic_->SourceFolderChanged(source, held);
  const std::string dest = NarrowExactly(WindowText(destEdit_), held);
  logic_->DestFolderChanged(dest, held);
}

void MainWindow::Command(int id, int code) {
  switch (id) {
    // A click or a dialog key arrives with code 0 and an accelerator with 1; higher codes are
    // other button notifications and are ignored.
    case kIdOk:
      // The button or Enter; a disabled Convert starts no run.
      if (code <= 1 && ::IsWindowEnabled(btnConvert_)) logic_->ConvertClicked();
      break;
    case kIdCancel:
      if (code <= 1) logic_->CloseClicked();
      break;
    case kIdSourceEdit:
    case kIdDestEdit:
      if (code == EN_CHANGE) FolderEditChanged();
      break;
    case kIdConvertMail:
      // An automatic check box has already switched itself when it notifies, so this reads the new
      // state.
      logic_->SetConvertMail(::SendMessageW(chkConvertMail_, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case kIdConvertAddressBook:
      logic_->SetConvertAddressBook(::SendMessageW(chkConvertAddressBook_, BM_GETCHECK, 0, 0) ==
                                    BST_CHECKED);
      break;
    case kIdConvertSignatures:
      logic_->SetConvertSignatures(::SendMessageW(chkConvertSignatures_, BM_GETCHECK, 0, 0) ==
                                   BST_CHECKED);
      break;
    default:
      break;
  }
}

LRESULT MainWindow::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Until the controls are bound, their notifications mean nothing.
      if (bound_) Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      // The focus returns to where it was when the window is activated again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = ::GetFocus();
        if (focused != nullptr && ::IsChild(window_, focused)) focus_ = focused;
      } else if (focus_ != nullptr && ::IsWindowEnabled(window_)) {
        ::SetFocus(focus_);
      }
      return 0;
    case WM_DPICHANGED:
      FollowDpiChange(window_, wParam, lParam);
      return 0;
    case WM_CTLCOLORSTATIC:
      return StaticColours(reinterpret_cast<HDC>(wParam), PanelLook::ButtonFace);
    case WM_CLOSE:
      // During a run the logic asks whether to stop, and closes the window
      // itself once the run has ended.
      if (logic_ == nullptr || logic_->CloseRequested()) ::DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      ForgetDpi(window_);
      window_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) window_ = window;
  // An error that escapes a handler is shown, and the window goes on.
  try {
    return Handle(window, message, wParam, lParam);
  } catch (const std::exception& error) {
    const std::wstring text = Wide(error.what());
    const std::wstring caption = Wide(ui::kProgramTitle);
    ::MessageBoxW(window, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
  }
  return 0;
}

}  // namespace app::win32
