#include "qdb/TempFiles.h"

#include <cstdio>
#include <random>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/OsErrors.h"

namespace qdb {

namespace {

bool IsRoot(const std::string& path) {
  return path.size() == 1 && path[0] == platform::kPathDelimiter;
}

std::string ExpandedTempDirectory() {
  std::string expanded = platform::ExpandFileName(TempDirectory);
  while (expanded.size() > 1 && expanded.back() == platform::kPathDelimiter) expanded.pop_back();
  return expanded;
}

}  // namespace

bool TempDirectoryExists() {
  if (TempDirectory.empty()) return false;
  while (TempDirectory.size() > 1 && TempDirectory.back() == platform::kPathDelimiter &&
         !IsRoot(TempDirectory)) {
    TempDirectory.pop_back();
  }
  return platform::FolderExists(ExpandedTempDirectory());
}

std::string TempFolder() {
  return TempDirectoryExists() ? ExpandedTempDirectory() : platform::SystemTempFolder();
}

std::string CreateTempFile(const std::string& folder, std::string_view prefix,
                           platform::OsFile& file, int& error) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string base = folder;
  if (!base.empty() && base.back() != platform::kPathDelimiter) base += platform::kPathDelimiter;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[16];
    std::snprintf(unique, sizeof unique, "%08X", static_cast<unsigned>(random()));
    std::string name = base + std::string(prefix) + unique + ".tmp";
    error = file.Open(name, platform::OpenMode::CreateNew);
    if (error == 0) return name;
    if (platform::ClassifyOsError(error) != platform::OsErrorKind::AlreadyExists) break;
  }
  return {};
}

std::string MakeTempFileName(std::string_view prefix) {
  platform::OsFile file;
  int error = 0;
  return CreateTempFile(TempFolder(), prefix, file, error);
}

void ReplaceFile(const std::string& source, const std::string& target) {
  if (platform::RenameFile(source, target)) return;
  if (!platform::CopyFileReplacing(source, target)) throw platform::EFCreateError(target, 0);
  platform::DeleteFile(source);
}

}  // namespace qdb
