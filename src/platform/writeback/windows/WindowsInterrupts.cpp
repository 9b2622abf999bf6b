// Ctrl+C, Ctrl+Break and closing the console window delete the noted files;
// the system's own handler then ends the program. Working files opened to be
// deleted on close need nothing: the system deletes them as the program ends.
#include "platform/windows/WindowsApi.h"
#include "platform/writeback/TransientFiles.h"

namespace platform {

namespace {

BOOL WINAPI EndOnControl(DWORD) {
  DeleteTransientFiles();
  return FALSE;  // the next handler, the system's, ends the process
}

}  // namespace

void EndCleanlyOnInterrupt() {
  ::SetConsoleCtrlHandler(EndOnControl, TRUE);
}

}  // namespace platform
