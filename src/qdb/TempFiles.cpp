#include "qdb/TempFiles.h"

#include "platform/Files.h"
#include "platform/FolderText.h"

namespace qdb {

namespace {

// Drops trailing separators, but not the one a root needs.
void DropTrailingSeparators(std::string& path) {
  // "/tmp//" becomes "/tmp"; the size test keeps a lone separator.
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
  // This edits the shared setting itself, so even a query writes to it.
  DropTrailingSeparators(TempDirectory);
  return platform::FolderExists(ExpandedTempDirectory());
}

std::string TempFolder() {
  return TempDirectoryExists() ? ExpandedTempDirectory() : platform::SystemTempFolder();
}

}  // namespace qdb
