// What the program's windows share: the form font, the scale from design
// pixels (96 dots per inch) to the screen's, windows of a given client size
// centred on the screen, child controls placed by design coordinates, panels
// with a bevel, and the modal loop of the program's own dialogs.
//
// Everything here runs on the view thread.
#pragma once

#include <functional>

#include "app/win32/Win32.h"

namespace app::win32 {

// Design pixels to screen pixels (the screen's dots per inch over 96).
int Scale(int designPixels);

// "MS Sans Serif" at 8 point; the bold banner title at 10 point. Shared,
// never deleted.
HFONT FormFont();
HFONT TitleFont();

// WM_DPICHANGED of a form: the form takes the suggested rectangle, and its
// controls scale their places and sizes and take the fonts made for the new
// density.
void FollowDpiChange(HWND form, WPARAM wParam, LPARAM lParam);
// What FollowDpiChange keeps about a form; at its WM_NCDESTROY.
void ForgetDpi(HWND form);

// Registers a window class once per name (later calls do nothing).
void RegisterWindowClass(const wchar_t* name, WNDPROC procedure, HBRUSH background = nullptr,
                         HICON icon = nullptr);

// A window with a fixed single border, a close box as its only border icon
// and the given client size (design pixels), centred on the work area of the
// screen. Hidden; `self` reaches the window procedure as the create
// parameter.
HWND CreateForm(const wchar_t* className, const wchar_t* caption, int clientWidth, int clientHeight,
                HWND owner, void* self, DWORD exStyle = 0);

// A child control at design coordinates, with the form font.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x,
                 int y, int width, int height, int id, DWORD exStyle = 0);

// A panel: a child window that paints its background and a bevel
// (DrawEdge's edge flags, 0 for none), passes its children's notifications
// to its parent and gives static children its background.
enum class PanelLook { White, ButtonFace };
HWND CreatePanel(HWND parent, int x, int y, int width, int height, int id, PanelLook look,
                 UINT edge);

// The background brush and colour a static child of `look` paints with.
LRESULT StaticColours(HDC dc, PanelLook look);

// Sizes a static control to its text (width and height), keeping its place.
void SizeToText(HWND label);

// Lets the keyboard navigate the window that `message` goes to (Tab, access
// keys, Enter and Esc as its IDOK and IDCANCEL buttons) and dispatches the
// message otherwise.
void DispatchWithDialogKeys(MSG& message);

// Shows `dialog` with the focus on `focus` and runs messages until `done()`
// holds; every other window of the thread takes no input meanwhile. A quit
// message ends the loop and is posted again for the outer loop.
void RunModal(HWND dialog, HWND focus, const std::function<bool()>& done);

// Icons of the program's resources at the given design size.
HICON LoadProgramIcon(int id, int designSize);

}  // namespace app::win32
