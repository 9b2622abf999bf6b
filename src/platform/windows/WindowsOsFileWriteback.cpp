#include "platform/OsFile.h"

namespace platform {

// Windows starts writing dirty pages on its own schedule and offers no call
// to hurry one range along; FlushFileBuffers at Sync does the waiting.
int OsFile::StartWriteback(int64_t /*offset*/, int64_t /*length*/) {
  return 0;
}

}  // namespace platform
