// Windows shares no file opened for writing, so a file that no program has
// open is one whose writer is gone: an open that shares nothing tells it.
#include "platform/windows/WindowsApi.h"
#include "platform/writeback/FileReplacement.h"
#include "platform/writeback/TransientFiles.h"

namespace platform {

bool RemoveAbandonedFile(const std::string& path) {
  // Shared with no one, the open fails while any program has the file open
  // under any of its names; the file goes when this handle closes. A link
  // is opened as itself, never what it leads to.
  const HANDLE handle =
      ::CreateFileA(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ForgetTransientFile(path);
  ::CloseHandle(handle);
  return true;
}

}  // namespace platform
