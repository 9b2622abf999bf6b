// A file at work is held locked by its writer (OsFile::Lock); a killed
// writer holds nothing, so a lock won tells an abandoned file.
#include "platform/Files.h"
#include "platform/OsFile.h"
#include "platform/writeback/FileReplacement.h"

namespace platform {

bool RemoveAbandonedFile(const std::string& path) {
  OsFile file;
  if (file.Open(path, OpenMode::ReadOnly) != 0) return false;
  // A program at work holds its file locked; a killed one holds nothing. The
  // name may have gone to another file since the open.
  return file.Lock(true) == 0 && file.IsFileAt(path) && DeleteFile(path);
}

}  // namespace platform
