#include "DrivenProgram.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/win32/ControlIds.h"

namespace driven {

namespace win = app::win32;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

bool WaitUntilSteady(HWND window, std::chrono::milliseconds quiet, std::chrono::milliseconds limit,
                     std::wstring& text) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  text = TextOf(window);
  auto since = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(20ms);
    const auto now = std::chrono::steady_clock::now();
    std::wstring next = TextOf(window);
    if (next != text) {
      text = std::move(next);
      since = now;
    } else if (now - since >= quiet) {
      return true;
    }
    if (now > deadline) return false;
  }
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  ::GetClassNameW(window, name, 128);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &copied);
  return text;
}

void SetText(HWND window, const std::wstring& text) {
  ::SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void PressKey(HWND window, UINT key) {
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  ::PostMessageW(window, WM_KEYDOWN, key, 1 | (scan << 16));
  ::PostMessageW(window, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
}

bool ClickCloseBox(HWND window) {
  RECT frame;
  ::GetWindowRect(window, &frame);
  for (int y = frame.top + 2; y < frame.top + 40; y += 2) {
    for (int x = frame.right - 2; x > frame.right - 80; x -= 2) {
      const POINT point{x, y};
      if (::WindowFromPoint(point) != window) continue;
      DWORD_PTR hit = 0;
      ::SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 1000,
                            &hit);
      if (hit != HTCLOSE) continue;
      ::SetCursorPos(x, y);
      INPUT click[2] = {};
      click[0].type = INPUT_MOUSE;
      click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
      click[1].type = INPUT_MOUSE;
      click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
      return ::SendInput(2, click, sizeof(INPUT)) == 2;
    }
  }
  return false;
}

bool Answers(HWND window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored) != 0;
}

std::wstring MessageBoxText(HWND box) {
  HWND text = ::GetDlgItem(box, 0xFFFF);
  return text != nullptr ? TextOf(text) : std::wstring();
}

Program::Program(const std::string& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + win::Wide(VI36_WINDOWS_PROGRAM) + L"\"";
  const std::wstring workingFolder = win::Wide(folder);
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : workingFolder.c_str(), &startup, &process_)) {
    ADD_FAILURE() << "vi36dova.exe did not start: error " << ::GetLastError();
    return;
  }
  ::WaitForInputIdle(process_.hProcess, 20000);
  // The window is shown before its activation gives the focus to a control;
  // keys sent before that would reach no control.
  main_ = WaitForWindow(win::kMainWindowClass, 30s,
                        [this](HWND window) { return ::IsChild(window, Focus()) != FALSE; });
  if (main_ == nullptr) ADD_FAILURE() << "vi36dova.exe showed no main window with the focus";
}

Program::~Program() {
  if (process_.hProcess == nullptr) return;
  if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.hProcess, 1);
    ::WaitForSingleObject(process_.hProcess, 10000);
  }
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
}

HWND Program::FindWindow(const std::wstring& className,
                         const std::function<bool(HWND)>& ready) const {
  struct Search {
    DWORD process;
    const std::wstring* className;
    std::vector<HWND> found;
  } search{process_.dwProcessId, &className, {}};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !::IsWindowVisible(window)) return TRUE;
        if (ClassOf(window) == *s.className) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  // `ready` is asked outside the enumeration: it may send messages.
  for (HWND window : search.found) {
    if (!ready || ready(window)) return window;
  }
  return nullptr;
}

HWND Program::WaitForWindow(const std::wstring& className, std::chrono::milliseconds limit,
                            const std::function<bool(HWND)>& ready) const {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindWindow(className, ready)) != nullptr; }, limit);
  return found;
}

bool Program::HasFocusIn(HWND root) const {
  HWND focus = Focus();
  return focus != nullptr && (focus == root || ::IsChild(root, focus));
}

HWND Program::FindDialog(const std::wstring& className) const {
  return FindWindow(className, [this](HWND dialog) { return HasFocusIn(dialog); });
}

HWND Program::WaitForDialog(const std::wstring& className, std::chrono::milliseconds limit) const {
  return WaitForWindow(className, limit, [this](HWND dialog) { return HasFocusIn(dialog); });
}

HWND Program::FindMessageBox(const std::wstring& text) const {
  return FindWindow(L"#32770", [&](HWND box) {
    const std::wstring shown = MessageBoxText(box);
    return !shown.empty() && (text.empty() || shown == text) && HasFocusIn(box);
  });
}

HWND Program::WaitForMessageBox(const std::wstring& text, std::chrono::milliseconds limit) const {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindMessageBox(text)) != nullptr; }, limit);
  return found;
}

HWND Program::Control(HWND root, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  ::EnumChildWindows(
      root,
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(window) != s.id) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND Program::Focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(process_.dwThreadId, &info);
  return info.hwndFocus;
}

bool Program::Ended(std::chrono::milliseconds limit) const {
  return ::WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) ==
         WAIT_OBJECT_0;
}

DWORD Program::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

}  // namespace driven
