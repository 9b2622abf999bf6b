// Random names tried with an exclusive create until one is free; working
// files without any name where the kernel and the file system offer them.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/TransientFiles.h"
#include "platform/UniqueFile.h"

namespace platform {

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                             int& error) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::string base = folder;
  if (!base.empty() && base.back() != kPathDelimiter) base += kPathDelimiter;
  error = OsErrorOf(OsErrorKind::AlreadyExists);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char unique[16];
    std::snprintf(unique, sizeof unique, "%08X", static_cast<unsigned>(random()));
    std::string name = base + std::string(prefix) + unique + ".tmp";
    error = file.Open(name, OpenMode::CreateNew);
    if (error == 0) return name;
    if (ClassifyOsError(error) != OsErrorKind::AlreadyExists) break;
  }
  return {};
}

namespace {

std::atomic<bool> namedOnly{false};

}  // namespace

void UseNamedWorkingFilesOnly(bool only) {
  namedOnly = only;
}

std::string CreateWorkingFile(const std::string& folder, std::string_view prefix, WorkingFileUse,
                              OsFile& holder, int& error) {
  if (!namedOnly) {
    error = holder.Open(folder.empty() ? "." : folder, OpenMode::CreateUnnamed);
    if (error == 0) return holder.HandlePath();
    // Only a system or file system without unnamed files gets a named one.
    if (error != -EOPNOTSUPP && error != -EISDIR && error != -EINVAL) {
      return {};
    }
  }
  std::string name = CreateUniqueFile(folder, prefix, holder, error);
  if (!name.empty()) NoteTransientFile(name);
  return name;
}

}  // namespace platform
