#include "platform/Env.h"

#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/FreeSpace.h"

namespace platform {

namespace {

// Drops trailing separators, but not the one a root needs.
void DropTrailingSeparators(std::string& path) {
  while (path.size() > 1 && path.back() == kPathDelimiter && !IsRootFolder(path)) {
    path.pop_back();
  }
}

}  // namespace

Env& Env::Default() {
  static Env system;
  return system;
}

int Env::Open(OsFile& file, const std::string& path, OpenMode mode) {
  if (const int refused = RefuseOpen(path, mode)) {
    file.Close();
    return refused;
  }
  const int error = file.Open(path, mode);
  if (error == 0) Opened(file, path);
  return error;
}

int Env::OpenRegular(OsFile& file, const std::string& path, int64_t& size) {
  if (const int refused = RefuseOpen(path, OpenMode::ReadOnly)) {
    file.Close();
    return refused;
  }
  const int result = file.OpenRegular(path, size);
  if (result == 0) Opened(file, path);
  return result;
}

std::string Env::Made(OsFile& file, std::string path, int& error) {
  if (!path.empty() && error == 0) Opened(file, path);
  return path;
}

std::string Env::CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                                  int& error) {
  error = RefuseOpen(folder, OpenMode::CreateNew);
  if (error != 0) return {};
  return Made(file, platform::CreateUniqueFile(folder, prefix, file, error), error);
}

std::string Env::CreateUnnamedFile(const std::string& folder, OsFile& holder, int& error) {
  error = RefuseOpen(folder, OpenMode::CreateUnnamed);
  if (error != 0) return {};
  return Made(holder, platform::CreateUnnamedFile(folder, holder, error, namedWorkingFilesOnly_),
              error);
}

std::string Env::CreateWorkingFile(const std::string& folder, std::string_view prefix,
                                   WorkingFileUse use, OsFile& holder, int& error) {
  error = RefuseOpen(folder, OpenMode::CreateNew);
  if (error != 0) return {};
  return Made(
      holder,
      platform::CreateWorkingFile(folder, prefix, use, holder, error, namedWorkingFilesOnly_),
      error);
}

FolderInUseLock::Result Env::TakeFolderLock(FolderInUseLock& lock, const std::string& folder) {
  if (RefuseOpen(folder, OpenMode::ReadOnly) != 0) {
    lock.Release();
    return FolderInUseLock::Result::Unavailable;
  }
  return lock.TryTake(folder);
}

void Env::SetTempDirectory(std::string folder) {
  DropTrailingSeparators(folder);
  tempDirectory_ = std::move(folder);
}

bool Env::TempDirectoryExists() const {
  if (tempDirectory_.empty()) return false;
  std::string expanded = ExpandFileName(tempDirectory_);
  DropTrailingSeparators(expanded);
  return FolderExists(expanded);
}

int64_t Env::FreeSpace(const std::string& folder) {
  return FreeBytesOf(folder);
}

std::string Env::TempFolder() const {
  if (!TempDirectoryExists()) return SystemTempFolder();
  std::string expanded = ExpandFileName(tempDirectory_);
  DropTrailingSeparators(expanded);
  return expanded;
}

TDateTime Env::Now() {
  return platform::Now();
}

int Env::RefuseOpen(const std::string&, OpenMode) {
  return 0;
}

void Env::Opened(OsFile&, const std::string&) {}

}  // namespace platform
