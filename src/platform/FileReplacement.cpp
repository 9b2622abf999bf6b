#include "platform/FileReplacement.h"

#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/TransientFiles.h"
#include "platform/UniqueFile.h"

namespace platform {

std::string SiblingName(const std::string& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return path + ".~" + std::to_string(random() % 1000000000);
}

int CreateSiblingFile(const std::string& path, OsFile& file, std::string& siblingPath) {
  int error = OsErrorOf(OsErrorKind::AlreadyExists);
  for (int attempt = 0; attempt < 100; ++attempt) {
    siblingPath = SiblingName(path);
    error = file.Open(siblingPath, OpenMode::CreateNew);
    if (error == 0) NoteTransientFile(siblingPath);
    if (ClassifyOsError(error) != OsErrorKind::AlreadyExists) return error;
  }
  return error;
}

int PutSiblingInPlace(const std::string& siblingPath, const std::string& path) {
  int error = GivePermissionsOf(siblingPath, path);
  if (error == 0 && !RenameFile(siblingPath, path)) error = LastOsError();
  if (error != 0) {
    DeleteFile(siblingPath);
    return error;
  }
  SyncFolder(ExtractFilePath(path));
  return 0;
}

namespace {

// Whether a replacement file is held locked by its writer while it has a
// name. Windows shares no file open for writing, so there the lock would tell
// nothing to a second program; a killed program's sibling stays there.
constexpr bool kReplacementsHeldLocked = kOpenFilesCanBeReplaced;

bool IsSiblingName(std::string_view name, std::string_view fileName) {
  if (name.size() <= fileName.size() + 2 || name.substr(0, fileName.size()) != fileName ||
      name.substr(fileName.size(), 2) != ".~") {
    return false;
  }
  for (const char c : name.substr(fileName.size() + 2)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Opens the file that will replace `path`, private and held locked: an
// unnamed one in its folder where the system has them, else a named sibling.
// `workingPath` names it for GivePermissionsOf and the renames.
int CreateReplacementFile(const std::string& path, OsFile& file, std::string& workingPath) {
  if constexpr (kReplacementsHeldLocked) RemoveAbandonedSiblings(path);
  int error = 0;
  workingPath = CreateUnnamedFile(ExtractFilePath(path), file, error);
  if (error != 0) return error;
  if (!workingPath.empty()) {
    // Named for an instant while it is put in place, the file is held by
    // then. No other program has it yet: a lock fails only on a file system
    // without locks, where no writer takes a sibling for abandoned.
    if constexpr (kReplacementsHeldLocked) file.Lock(true);
    return 0;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    error = CreateSiblingFile(path, file, workingPath);
    if (error != 0 || !kReplacementsHeldLocked) return error;
    // Another writer of this file may have found the new sibling before it
    // was locked, and taken it as abandoned: it removes it, and a new one is made.
    const int locked = file.Lock(true);
    // A file system without locks: then no writer can take the file for
    // abandoned either.
    if (locked != 0 && ClassifyOsError(locked) != OsErrorKind::AccessDenied) {
      return 0;
    }
    if (locked == 0 && file.IsFileAt(workingPath)) return 0;
    file.Close();
    ForgetTransientFile(workingPath);
  }
  return OsErrorOf(OsErrorKind::AlreadyExists);
}

// Writes the replacement of `path` with `fill`, flushes it and gives it the
// name `path` through `putInPlace`; nothing of it is left on failure.
int WriteReplacement(const std::string& path, const std::function<int(OsFile&)>& fill,
                     const std::function<int(const std::string&)>& putInPlace) {
  OsFile file;
  std::string workingPath;
  int error = CreateReplacementFile(path, file, workingPath);
  if (error != 0) return error;
  error = fill(file);
  if (error == 0) error = file.Sync();
  // The file stays open, and held, until it has its final name; only
  // Windows cannot rename a file that is open.
  if constexpr (!kOpenFilesCanBeReplaced) file.Close();
  if (error == 0) error = GivePermissionsOf(workingPath, path);
  if (error == 0) error = putInPlace(workingPath);
  if (error != 0) {
    DeleteFile(workingPath);
    return error;
  }
  SyncFolder(ExtractFilePath(path));
  return 0;
}

int FillWith(OsFile& file, std::string_view contents) {
  const int64_t put = file.Write(contents.data(), contents.size());
  if (put < 0) return static_cast<int>(put);
  return put == static_cast<int64_t>(contents.size()) ? 0 : OsErrorOf(OsErrorKind::Other);
}

}  // namespace

void RemoveAbandonedSiblings(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const std::string fileName = ExtractFileName(path);
  for (const FolderEntry& entry : ListFolder(folder.empty() ? std::string(".") : folder)) {
    if (entry.kind == EntryKind::File && !entry.isLink && IsSiblingName(entry.name, fileName)) {
      RemoveAbandonedFile(folder + entry.name);
    }
  }
}

int ReplaceFileWith(const std::string& path, const std::function<int(OsFile&)>& fill) {
  return WriteReplacement(path, fill, [&](const std::string& workingPath) {
    return RenameFile(workingPath, path) ? 0 : LastOsError();
  });
}

int CreateFileAtomically(const std::string& path, std::string_view contents) {
  return WriteReplacement(
      path, [&](OsFile& file) { return FillWith(file, contents); },
      [&](const std::string& workingPath) {
        return RenameFileIfAbsent(workingPath, path) ? 0 : LastOsError();
      });
}

int WriteFileAtomically(const std::string& path, std::string_view contents) {
  return ReplaceFileWith(path, [&](OsFile& file) { return FillWith(file, contents); });
}

}  // namespace platform
