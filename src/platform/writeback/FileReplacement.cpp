#include "platform/writeback/FileReplacement.h"

#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/writeback/AbandonedFiles.h"
#include "platform/writeback/TransientFiles.h"
#include "platform/writeback/WorkingFile.h"

namespace platform {

std::string SiblingName(const std::string& path) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return path + ".~" + std::to_string(random() % 1000000000);
}

int CreateSiblingFile(const std::string& path, OsFile& file, std::string& siblingPath, Env& env) {
  int error = OsErrorOf(OsErrorKind::AlreadyExists);
  for (int attempt = 0; attempt < 100; ++attempt) {
    siblingPath = SiblingName(path);
    error = env.Open(file, siblingPath, OpenMode::CreateNew);
    if (error == 0) NoteTransientFile(siblingPath);
    if (ClassifyOsError(error) != OsErrorKind::AlreadyExists) return error;
  }
  return error;
}

namespace {

// Opens the file that will replace `path`, private, in `file`, and names it
// in `workingPath` for GivePermissionsOf and CommitWorkingFile:
// - on POSIX held locked by `file`: an unnamed one in its folder where the
//   system has them, else a named sibling;
// - on Windows a working file that the system deletes when `holder` closes,
//   whatever ends the program; the name it is put in place under stays.
int CreateReplacementFile(Env& env, const std::string& path, OsFile& holder, OsFile& file,
                          std::string& workingPath) {
  int error = 0;
  if constexpr (!kWorkingFilesHeldLocked) {
    const std::string folder = ExtractFilePath(path);
    workingPath = env.CreateWorkingFile(folder.empty() ? std::string(".") : folder, "NEW",
                                        WorkingFileUse::Committed, holder, error);
    if (workingPath.empty()) return error;
    return env.Open(file, workingPath, OpenMode::ReadWrite);
  }
  RemoveAbandonedSiblings(path);
  workingPath = env.CreateUnnamedFile(ExtractFilePath(path), file, error);
  if (error != 0) return error;
  if (!workingPath.empty()) {
    // Named for an instant while it is put in place, the file is held by
    // then. No other program has it yet: a lock fails only on a file system
    // without locks, where no writer takes a sibling for abandoned.
    file.Lock(true);
    return 0;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    error = CreateSiblingFile(path, file, workingPath, env);
    if (error != 0) return error;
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

// Writes the replacement of `path` with `fill`, flushes it and puts it in
// place (CommitWorkingFile): over the file there, or with `mustBeNew` only
// where there is none. Nothing of it is left on failure.
int WriteReplacement(Env& env, const std::string& path, const std::function<int(OsFile&)>& fill,
                     bool mustBeNew) {
  OsFile holder;
  OsFile file;
  std::string workingPath;
  int error = CreateReplacementFile(env, path, holder, file, workingPath);
  if (error != 0) return error;
  error = fill(file);
  if (error == 0) error = file.Sync();
  // On POSIX the file stays open, and held, until it has its final name; on
  // Windows only the holder may have it open while it is put in place.
  if constexpr (!kOpenFilesCanBeReplaced) file.Close();
  if (error == 0) error = GivePermissionsOf(workingPath, path);
  if (error == 0 && !CommitWorkingFile(workingPath, path, mustBeNew)) error = LastOsError();
  if (error != 0) {
    DeleteFile(workingPath);
    return error;
  }
  holder.Close();
  SyncFolder(ExtractFilePath(path));
  // On Windows a sibling no program holds is what a writer killed while
  // putting its file in place left: its new file linked beside `path`, or
  // the old file set aside while a reader held it (RenameFile). Both are
  // out of date once the new file stands, even where the killed writer
  // left no file under `path` at all.
  if constexpr (!kWorkingFilesHeldLocked) RemoveAbandonedSiblings(path);
  return 0;
}

int FillWith(OsFile& file, std::string_view contents) {
  const int64_t put = file.Write(contents.data(), contents.size());
  if (put < 0) return static_cast<int>(put);
  return put == static_cast<int64_t>(contents.size()) ? 0 : OsErrorOf(OsErrorKind::Other);
}

}  // namespace

int ReplaceFileWith(const std::string& path, const std::function<int(OsFile&)>& fill, Env& env) {
  return WriteReplacement(env, path, fill, false);
}

int CreateFileAtomically(const std::string& path, std::string_view contents, Env& env) {
  return WriteReplacement(
      env, path, [&](OsFile& file) { return FillWith(file, contents); }, true);
}

int WriteFileAtomically(const std::string& path, std::string_view contents, Env& env) {
  return ReplaceFileWith(
      path, [&](OsFile& file) { return FillWith(file, contents); }, env);
}

int CopyFileReplacing(const std::string& from, const std::string& to, Env& env) {
  // A new copy is readable by no more users than its original.
  const NewFilePermissionLimit limit(from);
  OsFile source;
  const int opened = env.Open(source, from, OpenMode::ReadOnly);
  if (opened != 0) return opened;
  const int64_t size = source.Size();
  if (size < 0) return static_cast<int>(size);
  const int error = ReplaceFileWith(
      to,
      [&](OsFile& target) {
        const int64_t copied = target.CopyFrom(source, size);
        if (copied < 0) return static_cast<int>(copied);
        return copied == size ? 0 : OsErrorOf(OsErrorKind::Other);
      },
      env);
  if (error != 0) return error;
  GiveCopyAttributesOf(to, from);
  return 0;
}

}  // namespace platform
