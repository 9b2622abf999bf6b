#include "app/win32/FolderPicker.h"

#include <shlobj.h>

#include "ResourceIds.h"
#include "app/win32/ControlIds.h"
#include "app/win32/Dpi.h"
#include "app/win32/FlatEdit.h"
#include "app/win32/ProgramIcon.h"
#include "app/win32/WindowClass.h"

namespace app::win32 {

namespace {

constexpr wchar_t kPickerClass[] = L"Vi36DovaFolderPicker";
constexpr wchar_t kSpeedButtonClass[] = L"Vi36DovaSpeedButton";

// The speed button's state, in its window's user data: bit 0 the mouse is
// held down on it, bit 1 the pointer is over it while held.
constexpr LONG_PTR kHeld = 1;
constexpr LONG_PTR kInside = 2;

LRESULT CALLBACK SpeedButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  // A copy taken on entry. It does not follow setState or a nested message, and WM_LBUTTONUP
  // depends on that.
  const LONG_PTR state = ::GetWindowLongPtrW(button, GWLP_USERDATA);
  auto setState = [button](LONG_PTR value) {
    ::SetWindowLongPtrW(button, GWLP_USERDATA, value);
    ::InvalidateRect(button, nullptr, FALSE);
  };
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // No focus: the button works with the mouse alone.
      ::SetCapture(button);
      setState(kHeld | kInside);
      return 0;
    case WM_MOUSEMOVE:
      if ((state & kHeld) != 0) {
        RECT area;
        ::GetClientRect(button, &area);
        // The mouse is captured, so the pointer may lie left of or above the button. The signed
        // cast turns 0xFFFF into -1 instead of 65535, which PtInRect would also reject but for the
        // wrong side.
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const LONG_PTR inside = ::PtInRect(&area, at) ? kInside : 0;
        // Repaints when the pointer crosses the edge, not on every move.
        if (inside != (state & kInside)) setState(kHeld | inside);
      }
      return 0;
    case WM_LBUTTONUP:
      if ((state & kHeld) != 0) {
        ::ReleaseCapture();  // WM_CAPTURECHANGED clears the state
        // ReleaseCapture has already sent WM_CAPTURECHANGED and stored 0, so this test needs the
        // copy from entry. Letting go outside the button cancels the click.
        if ((state & kInside) != 0) {
          ::SendMessageW(::GetParent(button), WM_COMMAND,
                         MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (state != 0) setState(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(button, &paint);
      RECT area;
      ::GetClientRect(button, &area);
      // Both bits are needed: dragging off the held button shows it raised again, dragging back
      // shows it pressed.
      const bool down = state == (kHeld | kInside);
      ::DrawFrameControl(dc, &area, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
      // At 96 dots per inch the button is 23 by 22, so the icon starts at (23 - 16) / 2 = 3 across
      // and (22 - 16) / 2 = 3 down, and at 4 and 4 while pressed.
      const int size = Scale(16);
      const int offset = down ? 1 : 0;
      ::DrawIconEx(dc, (area.right - size) / 2 + offset, (area.bottom - size) / 2 + offset,
                   LoadProgramIcon(IDI_BROWSE, 16), size, size, 0, nullptr, DI_NORMAL);
      ::EndPaint(button, &paint);
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(button, message, wParam, lParam);
}

LRESULT CALLBACK PickerProcedure(HWND picker, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kIdBrowse && HIWORD(wParam) == BN_CLICKED) {
        // The frame does not know the edit's number, so it takes the first child that is not the
        // browse button.
        HWND edit = ::GetWindow(picker, GW_CHILD);
        while (edit != nullptr && ::GetDlgCtrlID(edit) == kIdBrowse) {
          edit = ::GetWindow(edit, GW_HWNDNEXT);
        }
        if (const auto folder = BrowseForFolder(::GetAncestor(picker, GA_ROOT))) {
          // Setting the text notifies the owner of the change.
          if (edit != nullptr && WindowText(edit) != *folder)
            ::SetWindowTextW(edit, folder->c_str());
        }
        return 0;
      }
      // The edit's notifications, EN_CHANGE among them, reach the parent with the edit's own
      // number and handle.
      return ::SendMessageW(::GetParent(picker), message, wParam, lParam);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return ::SendMessageW(::GetParent(picker), message, wParam, lParam);
    default:
      break;
  }
  return ::DefWindowProcW(picker, message, wParam, lParam);
}

}  // namespace

// For a width of 280 the edit covers 0 to 252 and the button 256 to 279, a gap of 4 design pixels
// between them.
HWND CreateFolderPicker(HWND parent, int x, int y, int width, int pickerId, int editId) {
  RegisterWindowClass(kPickerClass, PickerProcedure, ::GetSysColorBrush(COLOR_BTNFACE));
  RegisterWindowClass(kSpeedButtonClass, SpeedButtonProcedure);
  HWND picker =
      ::CreateWindowExW(WS_EX_CONTROLPARENT, kPickerClass, L"",
                        WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, Scale(x), Scale(y), Scale(width),
                        Scale(22), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(pickerId)),
                        ::GetModuleHandleW(nullptr), nullptr);
  // Within the main window the edit sits at the top 1, the button at 0.
  CreateFlatEdit(picker, 0, 1, width - 28, editId);
  ::CreateWindowExW(0, kSpeedButtonClass, L"", WS_CHILD | WS_VISIBLE, Scale(width - 24), 0,
                    Scale(23), Scale(22), picker,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdBrowse)),
                    ::GetModuleHandleW(nullptr), nullptr);
  return picker;
}

std::optional<std::wstring> BrowseForFolder(HWND owner) {
  wchar_t displayName[MAX_PATH + 1] = {};
  BROWSEINFOW request{};
  request.hwndOwner = owner;
  request.pszDisplayName = displayName;
  request.lpszTitle = L"Please select the folder:";
  request.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&request);
  if (item == nullptr) return std::nullopt;
  wchar_t path[MAX_PATH + 1] = {};
  // Fails for an item without a file-system path. The item list belongs to the caller and is freed
  // before either return.
  const bool found = ::SHGetPathFromIDListW(item, path) != FALSE;
  ::CoTaskMemFree(item);
  if (!found) return std::nullopt;
  return std::wstring(path);
}

}  // namespace app::win32
