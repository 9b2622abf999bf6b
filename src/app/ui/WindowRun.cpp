#include "app/ui/WindowRun.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "app/ui/CompletionBox.h"
#include "mail/ProgressText.h"
#include "qdb/Password.h"

namespace app::ui {

namespace {

BoxIcon ToBoxIcon(mail::MessageIcon icon) {
  switch (icon) {
    case mail::MessageIcon::Information:
      return BoxIcon::Information;
    case mail::MessageIcon::Warning:
      return BoxIcon::Warning;
    case mail::MessageIcon::Error:
      return BoxIcon::Error;
  }
  return BoxIcon::None;
}

// The request, its files opened through `env`.
RunRequest Through(platform::Env& env, RunRequest request) {
  request.env = &env;
  return request;
}

}  // namespace

// What the worker and the view thread share. Posted tasks hold it, so it
// outlives a `WindowRun` destroyed while tasks are still queued; `alive` tells
// them whether the run (and its views) still exist.
struct WindowRun::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  bool abandoned = false;            // the run is being destroyed: answer nothing more
  bool held = false;                 // see Hold()
  std::atomic<bool> holding{false};  // `held`, readable without the lock
  std::atomic<bool> stop{false};
  ProgressState progress;         // the latest progress handed over
  bool refreshQueued = false;     // a task that shows `progress` is queued
  bool alive = true;              // view thread only
  bool completionClosed = false;  // view thread only: see CompletionClosed()
};

WindowRun::WindowRun(WindowViews& views, RunRequest request, RunState& state, Hooks hooks)
    : views_(views),
      env_(*this, *request.env),
      request_(Through(env_, std::move(request))),
      state_(state),
      hooks_(std::move(hooks)),
      shared_(std::make_shared<Shared>()) {}

WindowRun::~WindowRun() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->held = false;
    shared_->holding = false;
    shared_->stop = true;
  }
  shared_->changed.notify_all();
  if (worker_.joinable()) worker_.join();
  shared_->alive = false;
}

void WindowRun::Start() {
  worker_ = std::thread([this] { Work(); });
}

void WindowRun::Hold() {
  std::lock_guard lock(shared_->mutex);
  shared_->held = true;
  shared_->holding = true;
}

void WindowRun::Release(bool stop) {
  {
    std::lock_guard lock(shared_->mutex);
    if (stop) shared_->stop = true;
    shared_->held = false;
    shared_->holding = false;
  }
  shared_->changed.notify_all();
}

void WindowRun::Work() {
  RunOutcome outcome;
  try {
    outcome.report = RunMigration(request_, state_, *this);
  } catch (const std::bad_alloc&) {
    outcome.failed = true;
    outcome.error = "Out of memory";
  } catch (const std::exception& error) {
    outcome.failed = true;
    outcome.error = error.what();
  }
  // A stop question still open is answered before the run is reported ended.
  WaitWhileHeld();
  views_.Post([shared = shared_, finished = hooks_.finished, outcome = std::move(outcome)] {
    if (shared->alive && finished) finished(outcome);
  });
}

void WindowRun::PublishProgress(bool force) {
  if (!progressOpen_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now < nextPublish_) return;
  nextPublish_ = now + kProgressInterval;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->progress = latest_;
    if (shared_->refreshQueued) return;  // the queued refresh shows the latest
    shared_->refreshQueued = true;
  }
  views_.Post([shared = shared_, views = &views_] {
    if (!shared->alive) return;
    ProgressState state;
    {
      std::lock_guard lock(shared->mutex);
      state = shared->progress;
      shared->refreshQueued = false;
    }
    views->ShowProgress(state);
  });
}

void WindowRun::WaitWhileHeld() {
  if (!shared_->holding.load(std::memory_order_acquire)) return;
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [this] { return !shared_->held || shared_->abandoned; });
}

template <class T>
T WindowRun::AskView(T fallback, std::function<void(WindowViews&, std::function<void(T)>)> ask) {
  WaitWhileHeld();
  // The window shows where the run stands while it asks.
  PublishProgress(true);
  // The answer lives on the heap: a callback may come after this call gave up.
  auto reply = std::make_shared<std::optional<T>>();
  views_.Post([shared = shared_, reply, ask = std::move(ask), views = &views_] {
    if (!shared->alive) return;
    ask(*views, [shared, reply](T value) {
      {
        std::lock_guard lock(shared->mutex);
        *reply = std::move(value);
      }
      shared->changed.notify_all();
    });
  });
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [&] { return reply->has_value() || shared_->abandoned; });
  return reply->has_value() ? std::move(**reply) : std::move(fallback);
}

void WindowRun::ShowBoxAndWait(MessageBoxRequest box, bool endsRun) {
  AskView<bool>(false, [box = std::move(box), endsRun, shared = shared_](
                           WindowViews& views, std::function<void(bool)> done) {
    views.ShowMessageBox(box, [endsRun, shared, done] {
      if (endsRun) shared->completionClosed = true;
      done(true);
    });
  });
}

void WindowRun::ShowMessageBox(const std::string& text, const std::string& caption,
                               mail::MessageIcon icon) {
  // A box in the middle of the run: the run goes on once it is closed.
  ShowBoxAndWait({text, caption, ToBoxIcon(icon), {}}, false);
}

void WindowRun::ShowMessage(const std::string& text) {
  // A failure the run reports and goes on from.
  ShowMessageBox(text, kProgramTitle, mail::MessageIcon::Error);
}

void WindowRun::SetMainWindowEnabled(bool enabled) {
  views_.Post([shared = shared_, hook = hooks_.mainWindowEnabled, enabled] {
    if (shared->alive && hook) hook(enabled);
  });
}

void WindowRun::ShowProgress(const std::string& sourceFolder, const std::string& destFolder) {
  latest_ = ProgressState{};
  progressOpen_ = true;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->progress = latest_;
  }
  views_.Post([shared = shared_, views = &views_, sourceFolder, destFolder] {
    if (shared->alive) views->OpenProgressWindow(sourceFolder, destFolder);
  });
}

void WindowRun::SetProgressMailbox(const std::string& mailboxPath, int messageCount,
                                   int messagesDone) {
  // Name, count and bar change in one picture.
  latest_.mailbox = mailboxPath;
  latest_.messageCount = messageCount;
  latest_.position = messagesDone;
  latest_.countText = mail::MessageCountText(messagesDone, messageCount);
  PublishProgress(true);
}

void WindowRun::SetProgressMessage(int position, const std::string& text) {
  latest_.position = position;
  latest_.countText.assign(text);
  // The full bar of a mailbox's last message is always shown.
  PublishProgress(position >= latest_.messageCount);
}

void WindowRun::CloseProgress() {
  progressOpen_ = false;
  views_.Post([shared = shared_, views = &views_] {
    if (shared->alive) views->CloseProgressWindow();
  });
}

bool WindowRun::StartShortOfRoom(const std::string& text) {
  const std::string question = text + "\n\n" + kStartShortOfRoomQuestion;
  return AskView<bool>(false, [question](WindowViews& views, std::function<void(bool)> done) {
    views.AskYesNo(question, kProgramTitle, std::move(done));
  });
}

int WindowRun::ChooseDestinationAccount(const std::vector<std::string>& accountNames) {
  // After a stop no question is asked: the run ends before the first mailbox.
  if (StopRequested()) return -1;
  return AskView<int>(-1, [accountNames](WindowViews& views, std::function<void(int)> done) {
    views.ChooseAccount(accountNames, std::move(done));
  });
}

bool WindowRun::RequestPassword(const std::string& fileName, std::string& password) {
  PasswordQuestion question{fileName, passwordRefused_ ? kWrongPasswordNotice : ""};
  passwordRefused_ = false;
  PasswordAnswer answer = AskView<PasswordAnswer>(
      {}, [question](WindowViews& views, std::function<void(PasswordAnswer)> done) {
        views.AskPassword(question, std::move(done));
      });
  protectionKept_ = answer.given && answer.keepProtection;
  if (!answer.given) return false;
  password = std::move(answer.password);
  qdb::WipePassword(answer.password);
  return true;
}

void WindowRun::PasswordRefused(const std::string& /*fileName*/) {
  passwordRefused_ = true;
}

bool WindowRun::StopRequested() {
  WaitWhileHeld();
  return shared_->stop.load(std::memory_order_relaxed);
}

void WindowRun::ShowCompletion(const std::string& text, const std::string& caption,
                               const mail::RunReport& report) {
  MessageBoxRequest box = CompletionBox(text, report, request_.convertMail);
  box.caption = caption;
  ShowBoxAndWait(std::move(box), true);
}

bool WindowRun::CompletionClosed() const {
  return shared_->completionClosed;
}

void WindowRun::MailboxConverted(const std::string& /*destPath*/, int /*messageCount*/) {
  PublishProgress(true);
}

void WindowRun::MailboxStopped(const std::string& /*destPath*/, int /*messagesConverted*/) {
  PublishProgress(true);
}

}  // namespace app::ui
