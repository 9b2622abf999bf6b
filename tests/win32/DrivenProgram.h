// vi36dova.exe started for one test and driven from this process, and the
// waits such a test needs. The program's windows change in their own
// time, on another thread of another process: a window can be visible
// before its text is set or before it has taken the focus, and a control
// can be shown before the rest of the change it belongs to is made. So a
// test waits for the state it is about to use (a dialog that has taken
// the focus, a message box that shows its text, a control's value), never
// for a window's mere existence or for a fixed time.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/win32/Win32.h"

namespace driven {

using namespace std::chrono_literals;

// Polls `done` until it holds (true) or `limit` has passed (false).
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);

// Waits until the text of `window` has stayed the same for `quiet` (true)
// or `limit` has passed with it still changing (false); `text` receives
// the last text read.
bool WaitUntilSteady(HWND window, std::chrono::milliseconds quiet, std::chrono::milliseconds limit,
                     std::wstring& text);

std::wstring ClassOf(HWND window);

// Text of a window of another process (WM_GETTEXT crosses processes); empty
// when the window does not answer within a few seconds.
std::wstring TextOf(HWND window);

void SetText(HWND window, const std::wstring& text);

// A key pressed and released, queued for the window's thread like typed input.
void PressKey(HWND window, UINT key);

// A click of the left mouse button on the close box of `window`, as the
// mouse makes it: false when no point of its title bar is the close box.
bool ClickCloseBox(HWND window);

// Returns once the thread of `window` has finished the message it was
// handling: a message sent to it is answered only between two handlers.
// Used after the first visible sign of a change, so that the rest of that
// change (other controls, the window's size) is in place too.
bool Answers(HWND window);

// The text of a message box: its static numbered 0xFFFF.
std::wstring MessageBoxText(HWND box);

// vi36dova.exe, started for one test and ended with it.
class Program {
 public:
  // `folder`: the working folder, which relative attachment paths of the
  // sample are found from; empty: this process's. Returns once the main
  // window is shown with the focus on one of its controls, ready for keys.
  explicit Program(const std::string& folder = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  HWND Main() const { return main_; }

  // A visible top-level window of the program of the given class for which
  // `ready` holds (no `ready`: any), or null.
  HWND FindWindow(const std::wstring& className, const std::function<bool(HWND)>& ready = {}) const;
  HWND WaitForWindow(const std::wstring& className, std::chrono::milliseconds limit = 10s,
                     const std::function<bool(HWND)>& ready = {}) const;

  // Whether the program's keyboard focus is on `root` or inside it.
  bool HasFocusIn(HWND root) const;

  // A dialog of the program once it takes input: shown, with the focus
  // inside it (the program gives it the focus after showing it).
  HWND FindDialog(const std::wstring& className) const;
  HWND WaitForDialog(const std::wstring& className, std::chrono::milliseconds limit = 10s) const;

  // A message box of the program once it shows its text and has the focus;
  // with `text` given, only a box showing exactly that text.
  HWND FindMessageBox(const std::wstring& text = {}) const;
  HWND WaitForMessageBox(const std::wstring& text = {},
                         std::chrono::milliseconds limit = 10s) const;

  // The control numbered `id` anywhere inside `root`.
  static HWND Control(HWND root, int id);
  HWND Control(int id) const { return Control(main_, id); }

  // The control that has the keyboard focus in the program.
  HWND Focus() const;

  bool Ended(std::chrono::milliseconds limit) const;
  DWORD ExitCode() const;

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

}  // namespace driven
