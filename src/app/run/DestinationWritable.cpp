#include "app/run/DestinationWritable.h"

#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "platform/writeback/WorkingFile.h"

namespace app {

std::string NearestExistingFolder(const std::string& destFolder) {
  std::string folder = platform::AddTrailingSlash(platform::ExpandFileName(destFolder));
  while (!platform::FolderExists(folder)) {
    if (platform::IsRootFolder(folder)) return {};
    const std::string part = platform::RemoveTrailingSlash(folder);
    if (platform::FileExists(part)) return {};
    const std::string parent = platform::ExtractFilePath(part);
    // A path with no shorter folder left (a network name, say) is not there.
    if (parent.empty() || parent.size() >= folder.size()) return {};
    folder = parent;
  }
  return folder;
}

std::string DestinationWriteProblem(const std::string& destFolder, platform::Env& env) {
  const std::string folder = NearestExistingFolder(destFolder);
  if (folder.empty()) return {};  // refused as a destination that cannot be made
  platform::OsFile trial;
  int error = 0;
  const std::string path = env.CreateWorkingFile(folder, "vi36dova-trial-",
                                                 platform::WorkingFileUse::Discarded, trial, error);
  if (!path.empty()) {
    trial.Close();
    platform::DeleteFile(path);
    return {};
  }
  const std::string named = platform::RemoveTrailingSlash(folder);
  const std::string text =
      named == platform::RemoveTrailingSlash(platform::ExpandFileName(destFolder))
          ? "The destination folder " + destFolder + " cannot be written"
          : "The destination folder " + destFolder + " cannot be created: its folder " + named +
                " cannot be written";
  return platform::WithOsReason(text, error) + ".";
}

}  // namespace app
