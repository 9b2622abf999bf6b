// The program's forms and what is placed on them: windows of a given client
// size centred on the screen, child controls at design coordinates with the
// form font, and labels sized to their text.
//
// Everything here runs on the view thread.
#pragma once

#include "app/win32/Win32.h"

namespace app::win32 {

// A window with a fixed single border, a close box as its only border icon
// and the given client size (design pixels), centred on the work area of the
// screen. Hidden; `self` reaches the window procedure as the create
// parameter (its owner, WindowClass.h).
HWND CreateForm(const wchar_t* className, const wchar_t* caption, int clientWidth, int clientHeight,
                HWND owner, void* self, DWORD exStyle = 0);

// A child control at design coordinates, with the form font.
HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x,
                 int y, int width, int height, int id, DWORD exStyle = 0);

// Sizes a static control to its text (width and height), keeping its place.
void SizeToText(HWND label);

}  // namespace app::win32
