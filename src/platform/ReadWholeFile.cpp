#include "platform/Files.h"
#include "platform/OsFile.h"

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& contents, Env& env) {
  OsFile file;
  if (env.Open(file, path, OpenMode::ReadOnly) != 0) return false;
  const int64_t size = file.Size();
  if (size < 0) return false;
  contents.resize(static_cast<size_t>(size));
  const int64_t got = file.Read(contents.data(), contents.size());
  if (got < 0) return false;
  contents.resize(static_cast<size_t>(got));
  return true;
}

}  // namespace platform
