#include "cli/ConsoleUi.h"

#include <algorithm>
#include <chrono>

#include "mail/ProgressText.h"
#include "mail/RunReport.h"
#include "platform/Console.h"
#include "platform/FolderText.h"
#include "platform/StopSignals.h"
#include "platform/SystemText.h"

namespace cli {

ConsoleUi::ConsoleUi(ConsoleOptions options, std::FILE* out, std::FILE* err)
    : options_(std::move(options)), out_(out), err_(err) {}

// The passwords stay in memory no longer than the run: the list wipes them.
ConsoleUi::~ConsoleUi() = default;

void ConsoleUi::ShowMessageBox(const std::string& text, const std::string& /*caption*/,
                               mail::MessageIcon icon) {
  ClearProgressLine();
  if (icon == mail::MessageIcon::Information) {
    platform::WriteTerminalText(out_, text + "\n");
    std::fflush(out_);
  } else {
    ++failures_;
    platform::WriteTerminalText(err_, text + "\n");
  }
}

void ConsoleUi::ShowCompletion(const std::string& text, const std::string& /*caption*/,
                               const mail::RunReport& report) {
  ClearProgressLine();
  if (!options_.quiet) {
    for (const auto& line : mail::ReportLines(report, options_.verbose)) {
      platform::WriteTerminalText(out_, line + "\n");
    }
  }
  platform::WriteTerminalText(out_, text + "\n");
  std::fflush(out_);
}

void ConsoleUi::ShowMessage(const std::string& text) {
  ClearProgressLine();
  ++failures_;
  // Message boxes break lines with CR LF; a terminal wants LF alone.
  platform::WriteTerminalText(err_, platform::ReplaceAll(text, "\r\n", "\n") + "\n");
}

void ConsoleUi::ProblemReported(const std::string& text) {
  ClearProgressLine();
  ++failures_;
  platform::WriteTerminalText(err_, text + "\n");
}

void ConsoleUi::ShowProgress(const std::string& sourceFolder, const std::string& destFolder) {
  if (options_.quiet) return;
  platform::WriteTerminalText(
      out_, "Source folder: " + sourceFolder + "\nDest folder:   " + destFolder + "\n");
  std::fflush(out_);
}

void ConsoleUi::SetProgressMailbox(const std::string& mailboxPath, int messageCount,
                                   int messagesDone) {
  mailbox_ = mailboxPath;
  messageCount_ = messageCount;
  if (!options_.showProgress) return;
  ClearProgressLine();
  platform::WriteTerminalText(err_, "Processing mailbox " + mailboxPath + "\n");
  SetProgressMessage(messagesDone, mail::MessageCountText(messagesDone, messageCount));
}

void ConsoleUi::SetProgressMessage(int position, const std::string& text) {
  if (!options_.showProgress) return;
  // A terminal is redrawn about 30 times a second at most, and always for
  // the empty bar and the full one of a mailbox.
  const auto now = std::chrono::steady_clock::now();
  const bool edge = position == 0 || position >= messageCount_;
  if (!edge && progressLineShown_ && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  constexpr int kBarWidth = 30;
  const int filled =
      messageCount_ > 0
          ? static_cast<int>(static_cast<long long>(position) * kBarWidth / messageCount_)
          : 0;
  // The carriage return that redraws the line is the program's own: the
  // text after it is written as any text is, with its control characters shown.
  std::fputc('\r', err_);
  platform::WriteTerminalText(err_, "[" + std::string(static_cast<size_t>(filled), '#') +
                                        std::string(static_cast<size_t>(kBarWidth - filled), '.') +
                                        "] " + text);
  std::fflush(err_);
  progressLineShown_ = true;
}

void ConsoleUi::CloseProgress() {
  ClearProgressLine();
}

// Ends the line instead of wiping it, so the last bar stays readable above the next text. A second
// call in a row prints nothing.
void ConsoleUi::ClearProgressLine() {
  if (!progressLineShown_) return;
  std::fprintf(err_, "\n");
  progressLineShown_ = false;
}

// Returns an index into the list, or -1 for none. With Home and Work, no option gives 0 and the
// option Work gives 1; an unknown name gives -1 and does not fall back to the first.
int ConsoleUi::ChooseDestinationAccount(const std::vector<std::string>& accountNames) {
  int chosen = accountNames.empty() ? -1 : 0;
  if (!options_.account.empty()) {
    const auto at = std::find(accountNames.begin(), accountNames.end(), options_.account);
    chosen = at == accountNames.end() ? -1 : static_cast<int>(at - accountNames.begin());
  }
  return chosen;
}

bool ConsoleUi::StopRequested() {
  return platform::StopSignalReceived() != 0;
}

bool ConsoleUi::RequestPassword(const std::string& fileName, std::string& password) {
  // Asked again for the same file, the last answer was wrong: the next one
  // follows, until there are none left.
  if (fileName != passwordAskedFor_) {
    passwordAskedFor_ = fileName;
    nextPassword_ = 0;
  }
  const std::vector<std::string>& passwords = options_.passwords.Texts();
  if (nextPassword_ >= passwords.size()) return false;
  password = passwords[nextPassword_++];
  return true;
}

int ConsoleUi::PasswordAnswersAllowed() const {
  return std::max<int>(1, static_cast<int>(options_.passwords.Texts().size()));
}

}  // namespace cli
