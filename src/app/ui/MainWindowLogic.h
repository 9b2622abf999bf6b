// The main window's state and rules, without a toolkit: the two folder
// texts, the three conversion boxes, the Convert rule, the window's enabled
// state around a run, stopping, closing, and the run itself (`WindowRun`).
//
// A front end creates one for its main window, passes it its `WindowViews`,
// and calls the inputs below from its event handlers. Everything here is
// called on the view thread, and the logic calls the views on that thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/run/MigrationRun.h"
#include "app/ui/WindowRun.h"
#include "app/ui/WindowViews.h"
#include "mail/RunReport.h"

namespace app::ui {

// What the folder edits hold at every start.
inline constexpr const char* kDefaultSourceFolder = "F:\\Program Files\\Torvane\\TR35";
inline constexpr const char* kDefaultDestFolder = "H:\\TR36";

// The question that stopping and closing during a run ask.
inline constexpr const char* kStopQuestion = "Stop the migration?";

class MainWindowLogic {
 public:
  // `views` outlives this object. The window starts with the default
  // folders and every conversion box ticked; nothing is sent to the views.
  explicit MainWindowLogic(WindowViews& views);
  ~MainWindowLogic();
  MainWindowLogic(const MainWindowLogic&) = delete;
  MainWindowLogic& operator=(const MainWindowLogic&) = delete;

  // Inputs of the main window. `codePageHoldsIt` false: what was typed
  // holds characters the code page cannot hold (`text` has a stand-in for
  // each); Convert refuses such a folder.
  void SourceFolderChanged(const std::string& text, bool codePageHoldsIt = true);
  void DestFolderChanged(const std::string& text, bool codePageHoldsIt = true);
  void SetConvertMail(bool ticked) { request_.convertMail = ticked; }
  void SetConvertAddressBook(bool ticked) { request_.convertAddressBook = ticked; }
  void SetConvertSignatures(bool ticked) { request_.convertSignatures = ticked; }
  // The system the runs see (a test's Env); it outlives this object.
  void SetEnv(platform::Env& env) { request_.env = &env; }
  // Convert (the button or Enter): starts a run unless Convert is disabled
  // or a run is under way. Folder texts that are not full paths, and folders
  // that a run refuses (CheckRunFolders), are shown in an error box instead,
  // and the window stays as it was.
  void ConvertClicked();
  // Close (the button or Esc): closes the main window, or asks to stop a run.
  void CloseClicked();
  // The main window is about to close (its close box): true when it may.
  // During a run it asks whether to stop; on yes the window closes once the
  // run has ended.
  bool CloseRequested();
  // Esc or the close box of the progress window: asks whether to stop.
  void StopClicked();

  // State.
  const std::string& SourceFolder() const { return request_.sourceFolder; }
  const std::string& DestFolder() const { return request_.destFolder; }
  const RunRequest& Choices() const { return request_; }
  // Convert is enabled exactly when both folder texts are non-empty (a text
  // of blanks counts).
  bool ConvertEnabled() const;
  bool MainWindowEnabled() const { return mainWindowEnabled_; }
  // From Convert until the run's last box has been closed.
  bool Running() const { return run_ != nullptr; }
  // The run state of the last run; read it only while no run is under way.
  const RunState& LastRun() const { return runState_; }
  // The last run's report; none before the first run or after one that an error ended.
  const std::optional<mail::RunReport>& LastReport() const { return lastReport_; }

 private:
  void UpdateConvert();
  void AskToStop(bool thenClose);
  void RunEnabledMainWindow(bool enabled);
  void RunFinished(RunOutcome outcome);

  WindowViews& views_;
  RunRequest request_;
  RunState runState_;
  std::optional<mail::RunReport> lastReport_;
  std::unique_ptr<WindowRun> run_;
  bool mainWindowEnabled_ = true;
  bool convertEnabled_ = true;
  bool asking_ = false;     // the stop question is open
  bool sourceHeld_ = true;  // the code page holds the source folder's text
  bool destHeld_ = true;
  bool closeAfterRun_ = false;
};

}  // namespace app::ui
