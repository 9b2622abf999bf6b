#include "app/ui/MainWindowLogic.h"

#include <exception>
#include <utility>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderText.h"

namespace app::ui {

MainWindowLogic::MainWindowLogic(WindowViews& views) : views_(views) {
  request_.sourceFolder = kDefaultSourceFolder;
  request_.destFolder = kDefaultDestFolder;
}

MainWindowLogic::~MainWindowLogic() = default;

void MainWindowLogic::SourceFolderChanged(const std::string& text, bool codePageHoldsIt) {
  request_.sourceFolder = text;
  sourceHeld_ = codePageHoldsIt;
  UpdateConvert();
}

void MainWindowLogic::DestFolderChanged(const std::string& text, bool codePageHoldsIt) {
  request_.destFolder = text;
  destHeld_ = codePageHoldsIt;
  UpdateConvert();
}

bool MainWindowLogic::ConvertEnabled() const {
  return !request_.sourceFolder.empty() && !request_.destFolder.empty();
}

void MainWindowLogic::UpdateConvert() {
  const bool enabled = ConvertEnabled();
  if (enabled == convertEnabled_) return;
  convertEnabled_ = enabled;
  views_.SetConvertEnabled(enabled);
}

void MainWindowLogic::ConvertClicked() {
  if (Running() || !mainWindowEnabled_ || !ConvertEnabled()) return;
  // Folders the run would refuse are refused before the window changes at
  // all: the texts stay as typed, the window enabled, and nothing starts.
  // A window has no current folder the user could mean, so a text that is
  // not a full path (such as H:\TR36 on POSIX) would land wherever the
  // program happened to start.
  // A name the code page cannot hold would reach the system as another name.
  for (const auto& [folder, held] : {std::pair{&request_.sourceFolder, sourceHeld_},
                                     std::pair{&request_.destFolder, destHeld_}}) {
    if (held) continue;
    const std::string text = platform::FormatMessage(
        "The folder %s cannot be used: its name holds characters that this computer's code page "
        "cannot hold (shown as \"?\"). Choose a folder whose name has none of them.",
        *folder);
    views_.ShowMessageBox({text, kProgramTitle, BoxIcon::Error, {}}, [] {});
    return;
  }
  for (const std::string* folder : {&request_.sourceFolder, &request_.destFolder}) {
    if (!platform::IsFullPath(*folder)) {
      const std::string text =
          platform::FormatMessage("The folder %s is not a full path on this computer.", *folder);
      views_.ShowMessageBox({text, kProgramTitle, BoxIcon::Error, {}}, [] {});
      return;
    }
  }
  try {
    CheckRunFolders(request_.sourceFolder, request_.destFolder, *request_.env);
  } catch (const std::exception& refused) {
    views_.ShowMessageBox({refused.what(), kProgramTitle, BoxIcon::Error, {}}, [] {});
    return;
  }
  // Both texts are normalised as the command line does ("." and ".."
  // resolved) and end with the separator from here on; the edits show it.
  const std::string source =
      platform::AddTrailingSlash(platform::ExpandFileName(request_.sourceFolder));
  const std::string dest =
      platform::AddTrailingSlash(platform::ExpandFileName(request_.destFolder));
  if (source != request_.sourceFolder || dest != request_.destFolder) {
    request_.sourceFolder = source;
    request_.destFolder = dest;
    views_.SetFolderTexts(source, dest);
  }
  // The window takes no input from the click on, so no second run can start
  // while the first one sets out.
  mainWindowEnabled_ = false;
  views_.SetMainWindowEnabled(false);
  closeAfterRun_ = false;
  lastReport_.reset();
  WindowRun::Hooks hooks;
  hooks.mainWindowEnabled = [this](bool enabled) { RunEnabledMainWindow(enabled); };
  hooks.finished = [this](RunOutcome outcome) { RunFinished(std::move(outcome)); };
  run_ = std::make_unique<WindowRun>(views_, request_, runState_, std::move(hooks));
  run_->Start();
}

void MainWindowLogic::CloseClicked() {
  if (CloseRequested()) views_.CloseMainWindow();
}

bool MainWindowLogic::CloseRequested() {
  if (!Running()) return true;
  // Once the Done box is closed the run only winds up: asking whether to
  // stop it would be asking about a run that has ended.
  if (run_->CompletionClosed()) {
    closeAfterRun_ = true;
    return false;
  }
  AskToStop(true);
  return false;
}

void MainWindowLogic::StopClicked() {
  AskToStop(false);
}

void MainWindowLogic::AskToStop(bool thenClose) {
  if (!Running() || asking_ || run_->CompletionClosed()) return;
  asking_ = true;
  run_->Hold();
  views_.AskYesNo(kStopQuestion, kProgramTitle, [this, thenClose](bool yes) {
    asking_ = false;
    if (yes && thenClose) closeAfterRun_ = true;
    // The run waits while the question is open, so it is still there.
    if (run_ != nullptr) run_->Release(yes);
  });
}

void MainWindowLogic::RunEnabledMainWindow(bool enabled) {
  if (enabled == mainWindowEnabled_) return;
  mainWindowEnabled_ = enabled;
  views_.SetMainWindowEnabled(enabled);
}

void MainWindowLogic::RunFinished(RunOutcome outcome) {
  run_.reset();  // the worker has ended: this joins it at once
  RunEnabledMainWindow(true);
  if (outcome.failed) {
    views_.ShowMessageBox({outcome.error, kProgramTitle, BoxIcon::Error, {}}, [this] {
      if (closeAfterRun_) views_.CloseMainWindow();
    });
    return;
  }
  lastReport_ = std::move(outcome.report);
  if (closeAfterRun_) views_.CloseMainWindow();
}

}  // namespace app::ui
