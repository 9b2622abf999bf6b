#include "qdb/TempFiles.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/UniqueFile.h"

namespace qdb {

namespace {

// Drops trailing separators, but not the one a root needs.
void DropTrailingSeparators(std::string& path) {
  while (path.size() > 1 && path.back() == platform::kPathDelimiter &&
         !platform::IsRootFolder(path)) {
    path.pop_back();
  }
}

std::string ExpandedTempDirectory() {
  std::string expanded = platform::ExpandFileName(TempDirectory);
  DropTrailingSeparators(expanded);
  return expanded;
}

}  // namespace

bool TempDirectoryExists() {
  if (TempDirectory.empty()) return false;
  DropTrailingSeparators(TempDirectory);
  return platform::FolderExists(ExpandedTempDirectory());
}

std::string TempFolder() {
  return TempDirectoryExists() ? ExpandedTempDirectory() : platform::SystemTempFolder();
}

std::string CreateTempFile(const std::string& folder, std::string_view prefix,
                           platform::OsFile& file, int& error) {
  return platform::CreateUniqueFile(folder, prefix, file, error);
}

std::string MakeTempFileName(std::string_view prefix) {
  platform::OsFile file;
  int error = 0;
  return CreateTempFile(TempFolder(), prefix, file, error);
}

void ReplaceFile(const std::string& source, const std::string& target) {
  if (platform::RenameFile(source, target)) return;
  const int error = platform::CopyFileReplacing(source, target);
  if (error != 0) throw platform::EFCreateError(target, error);
  platform::DeleteFile(source);
}

}  // namespace qdb
