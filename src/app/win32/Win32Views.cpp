#include "app/win32/Win32Views.h"

#include "app/ui/WindowRun.h"
#include "app/win32/Dialogs.h"
#include "app/win32/ProgressWindow.h"
#include "app/win32/WindowClass.h"

namespace app::win32 {

namespace {

constexpr wchar_t kTaskWindowClass[] = L"Vi36DovaTasks";
// One message per posted task.
constexpr UINT kRunTask = WM_APP + 1;

}  // namespace

Win32Views::Win32Views() {
  RegisterWindowClass(kTaskWindowClass, OwnedWindowProcedure<Win32Views>);
  taskWindow_ = ::CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), this);
}

Win32Views::~Win32Views() {
  ReleaseWindow(taskWindow_);
  ::DestroyWindow(taskWindow_);
  progress_.reset();
}

LRESULT Win32Views::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    RunNextTask();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The task is queued before its message is posted, so the message cannot arrive ahead of it. The
// lock is released before the post, leaving the view thread free to take the task at once.
void Win32Views::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ::PostMessageW(taskWindow_, kRunTask, 0, 0);
}

void Win32Views::RunNextTask() {
  // One task per message, so the order holds even when a task opens a
  // dialog whose loop runs the tasks posted after it.
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return;
    // The task is moved out and the lock released before it runs, since a task may call `Post` or
    // open a dialog that brings `RunNextTask` in again. With A and B queued, a dialog opened by A
    // lets B run before A has returned.
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  task();
}

HWND Win32Views::BoxOwner() const {
  if (progress_ != nullptr && ::IsWindowVisible(progress_->Window())) return progress_->Window();
  return mainWindowEnabled_ ? main_.window : nullptr;
}

void Win32Views::SetFolderTexts(const std::string& sourceFolder, const std::string& destFolder) {
  // Written only where it changed: each write notifies the logic again.
  for (auto [edit, text] : {std::pair{main_.sourceEdit, Wide(sourceFolder)},
                            std::pair{main_.destEdit, Wide(destFolder)}}) {
    // Writing an equal text would also send the caret back to the start of the edit.
    if (WindowText(edit) != text) ::SetWindowTextW(edit, text.c_str());
  }
}

void Win32Views::SetMainWindowEnabled(bool enabled) {
  // The controls take no input during a run, the window itself does: a
  // disabled window's close box would ignore the click that asks to stop.
  if (enabled == mainWindowEnabled_) return;
  mainWindowEnabled_ = enabled;
  if (!enabled) {
    for (HWND child = ::GetWindow(main_.window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::IsWindowEnabled(child)) disabledByRun_.push_back(child);
    }
    for (HWND child : disabledByRun_) ::EnableWindow(child, FALSE);
    return;
  }
  for (HWND child : disabledByRun_) ::EnableWindow(child, TRUE);
  disabledByRun_.clear();
  ::SetForegroundWindow(main_.window);
}

void Win32Views::SetConvertEnabled(bool enabled) {
  ::EnableWindow(main_.convert, enabled ? TRUE : FALSE);
}

void Win32Views::CloseMainWindow() {
  ::DestroyWindow(main_.window);
}

void Win32Views::OpenProgressWindow(const std::string& sourceFolder,
                                    const std::string& destFolder) {
  progress_ = std::make_unique<ProgressWindow>(sourceFolder, destFolder);
  // `onStop` is looked up when the user asks, not copied now, so it may be set or replaced after
  // the window has opened.
  progress_->onStop = [this] {
    if (onStop) onStop();
  };
}

void Win32Views::ShowProgress(const ui::ProgressState& state) {
  // Progress that arrives with no window open is dropped.
  if (progress_ != nullptr) progress_->ShowState(state);
}

void Win32Views::CloseProgressWindow() {
  progress_.reset();
}

void Win32Views::ShowMessageBox(const ui::MessageBoxRequest& box, std::function<void()> closed) {
  MessageDialog(BoxOwner(), box);
  closed();
}

void Win32Views::AskYesNo(const std::string& text, const std::string& caption,
                          std::function<void(bool)> answer) {
  const std::wstring wideText = Wide(text);
  const std::wstring wideCaption = Wide(caption);
  // No is the default button, so a hasty Enter declines. A box that fails to open returns 0, which
  // also counts as No.
  const int pressed = ::MessageBoxW(BoxOwner(), wideText.c_str(), wideCaption.c_str(),
                                    MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  answer(pressed == IDYES);
}

void Win32Views::ChooseAccount(const std::vector<std::string>& accountNames,
                               std::function<void(int)> answer) {
  std::vector<std::wstring> names;
  names.reserve(accountNames.size());
  for (const std::string& name : accountNames) names.push_back(Wide(name));
  answer(ChooseAccountDialog(names));
}

void Win32Views::AskPassword(const ui::PasswordQuestion& question,
                             std::function<void(ui::PasswordAnswer)> answer) {
  answer(PasswordDialog(BoxOwner(), question));
}

}  // namespace app::win32
