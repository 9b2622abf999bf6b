#include "app/run/RestartMark.h"

#include <cstdint>

#include "platform/Files.h"
#include "platform/OsFile.h"

namespace app {

namespace {

// A source folder's path is short; a mark far longer is no mark of ours.
constexpr size_t kMaxMarkBytes = 64 * 1024;

}  // namespace

bool MarkRestart(const std::string& destFolder, const std::string& sourceFolder,
                 platform::Env& env) {
  return platform::WriteFileAtomically(destFolder + kRestartMarkName, sourceFolder + "\r\n", env) ==
         0;
}

bool RestartMarked(const std::string& destFolder, const std::string& sourceFolder,
                   platform::Env& env) {
  platform::OsFile file;
  int64_t size = 0;
  if (env.OpenRegular(file, destFolder + kRestartMarkName, size) != 0 || size < 0 ||
      static_cast<uint64_t>(size) > kMaxMarkBytes) {
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  const int64_t got = file.Read(text.data(), text.size());
  if (got < 0) return false;
  text.resize(static_cast<size_t>(got));
  const size_t end = text.find_first_of("\r\n");
  if (end == std::string::npos || end == 0) return false;
  return platform::IsSamePath(text.substr(0, end), sourceFolder);
}

void ClearRestartMark(const std::string& destFolder) {
  const std::string path = destFolder + kRestartMarkName;
  if (platform::FileExists(path)) platform::DeleteFile(path);
}

}  // namespace app
