/*
 * Collects paths from two sources: names in the folder listing and, on Linux, the open handles of
 * a process.
 */
#include "support/WorkingFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/Files.h"

namespace testing_support {

std::vector<std::string> WorkingFilesIn(const std::string& folder, long pid) {
  std::vector<std::string> names;
  for (const auto& entry : platform::ListFolder(folder)) {
    // The name is appended directly, so `folder` must end in a separator.
    if (entry.name.rfind("QDD", 0) == 0) names.push_back(folder + entry.name);
  }
#ifdef __linux__
  std::error_code error;
  // The links under /proc show resolved paths, so a symlink in `folder` would defeat the prefix
  // match.
  const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
  if (error) return names;
  // An unnamed file shows as "<folder>/#<inode> (deleted)".
  const std::string unnamed = (canonical / "#").string();
  const std::string handles = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(handles, error)) {
    // A handle may close between listing and reading; it is then skipped.
    std::error_code gone;
    const std::string target = std::filesystem::read_symlink(entry.path(), gone).string();
    if (!gone && target.rfind(unnamed, 0) == 0) names.push_back(entry.path().string());
  }
#else
  (void)pid;
#endif
  return names;
}

}  // namespace testing_support
