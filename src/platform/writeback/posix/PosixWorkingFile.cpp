// Random names tried with an exclusive create until one is free; working
// files without any name where the kernel and the file system offer them.
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/writeback/TransientFiles.h"
#include "platform/writeback/WorkingFile.h"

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

std::string CreateUnnamedFile(const std::string& folder, OsFile& holder, int& error,
                              bool namedOnly) {
  error = 0;
  if (namedOnly) return {};
  error = holder.Open(folder.empty() ? "." : folder, OpenMode::CreateUnnamed);
  if (error == 0) return holder.HandlePath();
  // A system or file system without unnamed files.
  if (error == -EOPNOTSUPP || error == -EISDIR || error == -EINVAL) error = 0;
  return {};
}

std::string CreateWorkingFile(const std::string& folder, std::string_view prefix, WorkingFileUse,
                              OsFile& holder, int& error, bool namedOnly) {
  std::string unnamed = CreateUnnamedFile(folder, holder, error, namedOnly);
  if (!unnamed.empty() || error != 0) return unnamed;
  // Only a system or file system without unnamed files gets a named one.
  std::string name = CreateUniqueFile(folder, prefix, holder, error);
  if (!name.empty()) NoteTransientFile(name);
  return name;
}

bool CommitWorkingFile(const std::string& path, const std::string& target, bool mustBeNew) {
  // RenameFile links an unnamed file under a sibling name first, which the
  // holder's lock (taken by the file's user) marks as at work.
  return mustBeNew ? RenameFileIfAbsent(path, target) : RenameFile(path, target);
}

}  // namespace platform
