// What a toolkit provides for the program's windows: a way onto its own
// thread, and the few things the window logic asks of the windows.
//
// The window logic (`MainWindowLogic`, `WindowRun`) holds every rule; a
// front end implements this interface with its toolkit's windows and calls
// the logic from its event handlers. Every member except `Post` is called on
// the view thread (the thread that runs the toolkit's event loop). A question
// is answered through its callback, on the view thread, at once or later: the
// logic never waits on the view thread for a dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app::ui {

enum class BoxIcon { None, Information, Warning, Error, Question };

// A message box with one OK button.
struct MessageBoxRequest {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  // Shown on request below the text, selectable (the run's report); empty: none.
  std::string details;
};

// The password question of a protected mailbox.
struct PasswordQuestion {
  std::string fileName;
  // A line above the question; not empty when the answer before was wrong.
  std::string notice;
};

// Its answer; `keepProtection` is the question's check box (off at first):
// the converted mailbox keeps the source's password.
struct PasswordAnswer {
  bool given = false;  // false: the user gave no password
  std::string password;
  bool keepProtection = false;
};

// The text of the password question's check box.
inline constexpr const char* kKeepProtectionText = "&Keep the password on the converted mailbox";

// The notice of a password question asked again after a wrong answer.
inline constexpr const char* kWrongPasswordNotice = "The password was wrong. Please type it again.";

// What the progress window shows. Empty texts: not known yet, the window
// keeps what it shows.
struct ProgressState {
  std::string mailbox;
  int messageCount = 0;  // the bar's range
  int position = 0;      // the bar's position
  std::string countText;
};

class WindowViews {
 public:
  virtual ~WindowViews() = default;

  // Runs `task` on the view thread soon, in the order posted. Callable from
  // any thread; must not wait for the view thread.
  virtual void Post(std::function<void()> task) = 0;

  // The main window.
  virtual void SetFolderTexts(const std::string& sourceFolder, const std::string& destFolder) = 0;
  // Whether the main window's controls take input (not during a run). Its
  // close box always does: during a run it asks whether to stop
  // (`MainWindowLogic::CloseRequested`), as the progress window's Esc does.
  virtual void SetMainWindowEnabled(bool enabled) = 0;
  virtual void SetConvertEnabled(bool enabled) = 0;
  virtual void CloseMainWindow() = 0;

  // The progress window of the mail migration.
  virtual void OpenProgressWindow(const std::string& sourceFolder,
                                  const std::string& destFolder) = 0;
  virtual void ShowProgress(const ProgressState& state) = 0;
  virtual void CloseProgressWindow() = 0;

  // Modal questions; each calls its callback once, when the user has answered.
  virtual void ShowMessageBox(const MessageBoxRequest& box, std::function<void()> closed) = 0;
  virtual void AskYesNo(const std::string& text, const std::string& caption,
                        std::function<void(bool yes)> answer) = 0;
  // The destination-account prompt, the first row preselected; the chosen
  // row, or -1 for none.
  virtual void ChooseAccount(const std::vector<std::string>& accountNames,
                             std::function<void(int row)> answer) = 0;
  virtual void AskPassword(const PasswordQuestion& question,
                           std::function<void(PasswordAnswer answer)> answer) = 0;
};

}  // namespace app::ui
