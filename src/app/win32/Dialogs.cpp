#include "app/win32/Dialogs.h"

#include <algorithm>
#include <functional>

#include "ResourceIds.h"
#include "app/ui/WindowRun.h"
#include "app/win32/ControlIds.h"
#include "app/win32/Dpi.h"
#include "app/win32/Form.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/Panel.h"
#include "app/win32/ProgramIcon.h"
#include "app/win32/WindowClass.h"

namespace app::win32 {

namespace {

// The state of an open dialog, the owner of its window.
struct DialogState {
  bool escapeCloses = true;  // Esc (the cancel command) ends the dialog
  bool done = false;
  int result = kIdCancel;
  // Clicks of the buttons other than OK and Cancel, by control number.
  std::function<void(int)> command;

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

LRESULT DialogState::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) > 1) break;  // notifications other than clicks
      if (LOWORD(wParam) == kIdOk || (LOWORD(wParam) == kIdCancel && escapeCloses)) {
        result = LOWORD(wParam);
        done = true;
      } else if (command) {
        command(LOWORD(wParam));
      }
      return 0;
    case DM_GETDEFID:
      // OK is the default button: the dialog keys ask for it when Enter is
      // pressed away from a push button, and to move the default frame back
      // when the focus leaves one.
      return MAKELRESULT(kIdOk, DC_HASDEFID);
    case WM_DPICHANGED:
      FollowDpiChange(window, wParam, lParam);
      return 0;
    case WM_NCDESTROY:
      ForgetDpi(window);
      break;
    case WM_CLOSE:
      result = kIdCancel;
      done = true;
      return 0;
    case WM_CTLCOLORSTATIC:
      // Read-only edits (the details) keep the window colour.
      if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(window, kIdDetails)) {
        ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      }
      return StaticColours(reinterpret_cast<HDC>(wParam), PanelLook::ButtonFace);
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateDialogWindow(const wchar_t* className, const wchar_t* caption, int width, int height,
                        HWND owner, DialogState& state) {
  RegisterWindowClass(className, OwnedWindowProcedure<DialogState>,
                      ::GetSysColorBrush(COLOR_BTNFACE));
  return CreateForm(className, caption, width, height, owner, &state, WS_EX_DLGMODALFRAME);
}

void CloseDialog(HWND dialog, HWND owner) {
  // The owner takes the activation back before the dialog goes.
  if (owner != nullptr && ::IsWindowEnabled(owner)) ::SetActiveWindow(owner);
  ReleaseWindow(dialog);
  ::DestroyWindow(dialog);
}

// Opens the report of a details box below its buttons, or closes it again:
// the box grows or shrinks downwards (staying on its screen) and the button
// says what a further click does.
void ToggleDetails(HWND dialog, HWND report, HWND toggle) {
  const bool open = !::IsWindowVisible(report);
  RECT button, field;
  ::GetWindowRect(toggle, &button);
  ::GetWindowRect(report, &field);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&field), 2);
  // The margin below the last control is the gap between the buttons and the report.
  const int clientBottom = (open ? field.bottom : button.bottom) + (field.top - button.bottom);
  RECT client, frame;
  ::GetClientRect(dialog, &client);
  ::GetWindowRect(dialog, &frame);
  const int height = frame.bottom - frame.top + clientBottom - client.bottom;
  MONITORINFO screen{};
  screen.cbSize = sizeof screen;
  ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &screen);
  int top = frame.top;
  if (top + height > screen.rcWork.bottom) {
    top = std::max<int>(screen.rcWork.top, screen.rcWork.bottom - height);
  }
  if (!open && ::GetFocus() == report) ::SetFocus(toggle);
  ::ShowWindow(report, open ? SW_SHOW : SW_HIDE);
  ::SetWindowTextW(toggle, open ? L"Hide &Details..." : L"Show &Details...");
  ::SetWindowPos(dialog, nullptr, frame.left, top, frame.right - frame.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height in design pixels that `text` takes in the form font, wrapped
// at `width` design pixels.
int WrappedTextHeight(const std::wstring& text, int width) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ old = ::SelectObject(dc, FormFont());
  RECT area{0, 0, Scale(width), 0};
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  const int dpi = Scale(96);
  return (static_cast<int>(area.bottom - area.top) * 96 + dpi - 1) / dpi;
}

}  // namespace

int ChooseAccountDialog(const std::vector<std::wstring>& accountNames) {
  DialogState state;
  state.escapeCloses = false;
  HWND dialog = CreateDialogWindow(kPromptWindowClass, L"Select destination account", 314, 109,
                                   nullptr, state);
  HWND image = CreateChild(dialog, WC_STATICW, L"", SS_ICON | SS_REALSIZEIMAGE, 8, 8, 16, 16, -1);
  ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(LoadProgramIcon(IDI_PROMPT, 16)), 0);
  CreateChild(dialog, WC_STATICW,
              L"TR v3.6 has a new design that separates each account into its own mailboxes. v3.5 "
              L"had all accounts in a single inbox. Please choose here the destination account "
              L"where converted mail will be placed.",
              SS_LEFT | SS_NOPREFIX, 32, 8, 281, 52, -1);
  // Ten rows of 16 pixels below the edit part.
  HWND accounts =
      CreateChild(dialog, WC_COMBOBOXEXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 16, 80,
                  217, 22 + 10 * 16 + 2, kIdAccounts);
  CreateChild(dialog, WC_BUTTONW, L"&Proceed", BS_DEFPUSHBUTTON | WS_TABSTOP, 240, 80, 65, 23,
              kIdOk);

  const int size = Scale(16);
  HIMAGELIST smallImages = ::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 2, 0);
  ::ImageList_AddIcon(smallImages, LoadProgramIcon(IDI_FOLDER, 16));
  ::ImageList_AddIcon(smallImages, LoadProgramIcon(IDI_ACCOUNT, 16));
  ::SendMessageW(accounts, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(smallImages));
  ::SendMessageW(accounts, CB_SETMINVISIBLE, 10, 0);
  for (const std::wstring& name : accountNames) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = -1;
    item.pszText = const_cast<wchar_t*>(name.c_str());
    item.iImage = 1;
    item.iSelectedImage = 1;
    ::SendMessageW(accounts, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  ::SendMessageW(accounts, CB_SETCURSEL, accountNames.empty() ? static_cast<WPARAM>(-1) : 0, 0);

  RunModal(dialog, accounts, [&state] { return state.done; });
  const int row = static_cast<int>(::SendMessageW(accounts, CB_GETCURSEL, 0, 0));
  CloseDialog(dialog, nullptr);
  ::ImageList_Destroy(smallImages);
  return row < 0 ? -1 : row;
}

ui::PasswordAnswer PasswordDialog(HWND owner, const ui::PasswordQuestion& question) {
  DialogState state;
  const std::wstring caption = Wide(ui::kProgramTitle);
  // A notice takes a line of its own above the question.
  const int top = question.notice.empty() ? 0 : 18;
  HWND dialog =
      CreateDialogWindow(kPasswordWindowClass, caption.c_str(), 300, 120 + top, owner, state);
  if (top > 0) {
    CreateChild(dialog, WC_STATICW, Wide(question.notice).c_str(), SS_LEFT | SS_NOPREFIX, 8, 8, 284,
                13, kIdPasswordNotice);
  }
  const std::wstring prompt = L"Password for " + Wide(question.fileName) + L":";
  CreateChild(dialog, WC_STATICW, prompt.c_str(), SS_LEFT | SS_EDITCONTROL | SS_NOPREFIX, 8,
              8 + top, 284, 26, -1);
  HWND edit = CreateChild(dialog, WC_EDITW, L"", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, 8,
                          40 + top, 284, 21, kIdPasswordEdit, WS_EX_CLIENTEDGE);
  HWND keep = CreateChild(dialog, WC_BUTTONW, Wide(ui::kKeepProtectionText).c_str(),
                          BS_AUTOCHECKBOX | WS_TABSTOP, 8, 67 + top, 284, 17, kIdKeepProtection);
  CreateChild(dialog, WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 136, 91 + top, 75, 23,
              kIdOk);
  CreateChild(dialog, WC_BUTTONW, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 217, 91 + top, 75, 23,
              kIdCancel);
  RunModal(dialog, edit, [&state] { return state.done; });
  ui::PasswordAnswer answer;
  if (state.result == kIdOk) {
    std::wstring typed = WindowText(edit);
    answer = {true, Narrow(typed), ::SendMessageW(keep, BM_GETCHECK, 0, 0) == BST_CHECKED};
    ::SecureZeroMemory(typed.data(), typed.size() * sizeof(wchar_t));
  }
  ::SetWindowTextW(edit, L"");
  CloseDialog(dialog, owner);
  return answer;
}

void MessageDialog(HWND owner, const ui::MessageBoxRequest& box) {
  UINT icon = 0;
  LPCWSTR iconName = nullptr;
  switch (box.icon) {
    case ui::BoxIcon::None:
      break;
    case ui::BoxIcon::Information:
      icon = MB_ICONINFORMATION;
      iconName = IDI_INFORMATION;
      break;
    case ui::BoxIcon::Warning:
      icon = MB_ICONWARNING;
      iconName = IDI_WARNING;
      break;
    case ui::BoxIcon::Error:
      icon = MB_ICONERROR;
      iconName = IDI_ERROR;
      break;
    case ui::BoxIcon::Question:
      icon = MB_ICONQUESTION;
      iconName = IDI_QUESTION;
      break;
  }
  const std::wstring text = Wide(box.text);
  const std::wstring caption = Wide(box.caption);
  if (box.details.empty()) {
    ::MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | icon);
    return;
  }

  // The box is as small as a message box until the user opens the report,
  // so the window it belongs to stays in sight around it.
  // The text takes the lines it needs (two at least); what is below it
  // moves down by as many.
  const int textLeft = iconName != nullptr ? 56 : 12;
  const int textHeight = std::max(32, WrappedTextHeight(text, 428 - textLeft));
  const int below = textHeight - 32;
  DialogState state;
  HWND dialog =
      CreateDialogWindow(kDetailsBoxClass, caption.c_str(), 440, 83 + below, owner, state);
  if (iconName != nullptr) {
    HWND image = CreateChild(dialog, WC_STATICW, L"", SS_ICON, 12, 12, 32, 32, kIdBoxIcon);
    ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, iconName)), 0);
  }
  CreateChild(dialog, WC_STATICW, text.c_str(), SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, textLeft,
              12, 428 - textLeft, textHeight, kIdBoxText);
  // The report, one line per entry: edits want CR LF between lines. It
  // comes before the buttons, so Tab reaches it after OK.
  std::wstring details;
  for (wchar_t c : Wide(box.details)) {
    if (c == L'\n') details += L'\r';
    details += c;
  }
  HWND report = CreateChild(dialog, WC_EDITW, details.c_str(),
                            ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                WS_VSCROLL | WS_HSCROLL | WS_TABSTOP,
                            12, 83 + below, 416, 170, kIdDetails, WS_EX_CLIENTEDGE);
  ::ShowWindow(report, SW_HIDE);
  HWND toggle = CreateChild(dialog, WC_BUTTONW, L"Show &Details...", BS_PUSHBUTTON | WS_TABSTOP,
                            262, 52 + below, 85, 23, kIdShowDetails);
  HWND ok = CreateChild(dialog, WC_BUTTONW, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 353, 52 + below,
                        75, 23, kIdOk);
  state.command = [dialog, report, toggle](int id) {
    if (id == kIdShowDetails) ToggleDetails(dialog, report, toggle);
  };
  RunModal(dialog, ok, [&state] { return state.done; });
  CloseDialog(dialog, owner);
}

}  // namespace app::win32
