// SIGINT and SIGTERM delete the noted files and then end the program with
// the same signal, so that its parent sees what ended it.
#include <signal.h>

#include "platform/writeback/TransientFiles.h"

namespace platform {

namespace {

extern "C" void EndOnSignal(int signal) {
  DeleteTransientFiles();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void EndCleanlyOnInterrupt() {
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) {
    // A signal the caller chose to ignore (nohup, a background job) stays ignored.
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace platform
