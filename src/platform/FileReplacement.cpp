#include "platform/FileReplacement.h"

#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/TransientFiles.h"

namespace platform {

int CreateSiblingFile(const std::string& path, OsFile& file, std::string& siblingPath) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  int error = OsErrorOf(OsErrorKind::AlreadyExists);
  for (int attempt = 0; attempt < 100; ++attempt) {
    siblingPath = path + ".~" + std::to_string(random() % 1000000000);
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

int ReplaceFileWith(const std::string& path, const std::function<int(OsFile&)>& fill) {
  OsFile file;
  std::string siblingPath;
  int error = CreateSiblingFile(path, file, siblingPath);
  if (error != 0) return error;
  error = fill(file);
  if (error == 0) error = file.Sync();
  file.Close();
  if (error != 0) {
    DeleteFile(siblingPath);
    return error;
  }
  return PutSiblingInPlace(siblingPath, path);
}

int CreateFileAtomically(const std::string& path, std::string_view contents) {
  OsFile file;
  std::string siblingPath;
  int error = CreateSiblingFile(path, file, siblingPath);
  if (error != 0) return error;
  const int64_t put = file.Write(contents.data(), contents.size());
  if (put < 0) error = static_cast<int>(put);
  if (error == 0 && put != static_cast<int64_t>(contents.size()))
    error = OsErrorOf(OsErrorKind::Other);
  if (error == 0) error = file.Sync();
  file.Close();
  if (error == 0) error = GivePermissionsOf(siblingPath, path);
  if (error == 0 && !RenameFileIfAbsent(siblingPath, path)) error = LastOsError();
  if (error != 0) {
    DeleteFile(siblingPath);
    return error;
  }
  SyncFolder(ExtractFilePath(path));
  return 0;
}

int WriteFileAtomically(const std::string& path, std::string_view contents) {
  return ReplaceFileWith(path, [&](OsFile& target) {
    const int64_t put = target.Write(contents.data(), contents.size());
    if (put < 0) return static_cast<int>(put);
    return put == static_cast<int64_t>(contents.size()) ? 0 : OsErrorOf(OsErrorKind::Other);
  });
}

}  // namespace platform
