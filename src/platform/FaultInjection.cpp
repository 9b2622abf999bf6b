/*
 * Keeps two independent one-shot switches in process-wide variables: a write counter compared with
 * a chosen number, and an action bound to one path.
 */
#include "platform/FaultInjection.h"

namespace platform {

namespace {

int64_t faultAt = 0;
int faultError = 0;
int64_t writesSeen = 0;
bool faultFired = false;
std::string openPath;
std::function<void()> afterOpen;

}  // namespace

void InjectWriteFault(int64_t nth, int error) {
  faultAt = nth;
  faultError = error;
  writesSeen = 0;
  faultFired = false;
}

int64_t WritesSinceInjection() {
  return writesSeen;
}

bool InjectedFaultFired() {
  return faultFired;
}

void InjectAfterOpen(const std::string& path, std::function<void()> action) {
  openPath = path;
  afterOpen = std::move(action);
}

void RunInjectedAfterOpen(const std::string& path) {
  if (!afterOpen || path != openPath) return;
  // Disarmed first: the action opens files too.
  const std::function<void()> action = std::move(afterOpen);
  // A moved-from std::function has an unspecified value, so only this assignment makes the
  // emptiness test above reliable.
  afterOpen = nullptr;
  action();
}

int CountWriteForFault() {
  ++writesSeen;
  // Equality makes the fault fire once: armed with 3, the third write gets the error and the
  // fourth gets 0.
  if (faultAt == 0 || writesSeen != faultAt) return 0;
  faultFired = true;
  return faultError;
}

}  // namespace platform
