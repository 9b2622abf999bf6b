// Unique names from GetTempFileNameA, as other Windows programs make them:
// the folder, the prefix's first three letters, a hexadecimal number and
// ".tmp". With 0 as the unique number the call itself finds a free name and
// creates the file, so two processes never get the same one; working files
// are created under a number of their own by the handle that holds them.
#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/windows/WindowsApi.h"
#include "platform/writeback/FileReplacement.h"
#include "platform/writeback/TransientFiles.h"
#include "platform/writeback/WorkingFile.h"

namespace platform {

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix, OsFile& file,
                             int& error) {
  char name[MAX_PATH + 1] = {};
  const std::string letters(prefix.substr(0, 3));
  if (::GetTempFileNameA(folder.c_str(), letters.c_str(), 0, name) == 0) {
    error = -static_cast<int>(::GetLastError());
    return {};
  }
  // The call created the file and closed it again; it is opened here with
  // the sharing of a working file (none), and goes again when that fails.
  error = file.Open(name, OpenMode::ReadWrite);
  if (error != 0) {
    DeleteFile(name);
    return {};
  }
  return name;
}

std::string CreateUnnamedFile(const std::string&, OsFile&, int& error, bool) {
  // Every Windows file has a name.
  error = 0;
  return {};
}

// Windows working files always have names: `namedOnly` changes nothing.
std::string CreateWorkingFile(const std::string& folder, std::string_view prefix, WorkingFileUse,
                              OsFile& holder, int& error, bool) {
  static thread_local std::mt19937 random{std::random_device{}()};
  const std::string letters(prefix.substr(0, 3));
  error = OsErrorOf(OsErrorKind::AlreadyExists);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // With a unique number of its own GetTempFileNameA only forms the name;
    // the file is created by the holder that the system deletes it with,
    // whatever ends the program, so no moment leaves a file without one.
    const auto unique = static_cast<UINT>(random() % 0xFFFF + 1);
    char name[MAX_PATH + 1] = {};
    if (::GetTempFileNameA(folder.c_str(), letters.c_str(), unique, name) == 0) {
      error = -static_cast<int>(::GetLastError());
      return {};
    }
    error = holder.Open(name, OpenMode::CreateNewDeletedOnClose);
    if (error == 0) return name;
    if (ClassifyOsError(error) != OsErrorKind::AlreadyExists) return {};
  }
  return {};
}

namespace {

// Puts a copy of `path` in place of `target`, for a file system without hard links.
bool CopyIntoPlace(const std::string& path, const std::string& target, bool mustBeNew) {
  std::string sibling;
  {
    OsFile reserved;
    if (CreateSiblingFile(target, reserved, sibling) != 0) return false;
  }
  bool put = ::CopyFileA(path.c_str(), sibling.c_str(), FALSE) != 0;
  if (put) put = mustBeNew ? RenameFileIfAbsent(sibling, target) : RenameFile(sibling, target);
  if (!put) {
    const DWORD error = ::GetLastError();
    DeleteFile(sibling);
    ::SetLastError(error);
  }
  return put;
}

bool IsNameTaken(DWORD error) {
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}

}  // namespace

bool CommitWorkingFile(const std::string& path, const std::string& target, bool mustBeNew) {
  // The holder deletes only the name it created the file under: a second
  // name linked to the file stays, and is the committed file. The file was
  // created as a temporary one; the linked name makes it an ordinary file.
  if (mustBeNew) {
    if (::CreateHardLinkA(target.c_str(), path.c_str(), nullptr)) {
      ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
      return true;
    }
    if (IsNameTaken(::GetLastError())) return false;
    return CopyIntoPlace(path, target, true);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string sibling = SiblingName(target);
    NoteTransientFile(sibling);
    if (::CreateHardLinkA(sibling.c_str(), path.c_str(), nullptr)) {
      ::SetFileAttributesA(sibling.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (RenameFile(sibling, target)) return true;
      const DWORD error = ::GetLastError();
      DeleteFile(sibling);
      ::SetLastError(error);
      return false;
    }
    const DWORD error = ::GetLastError();
    ForgetTransientFile(sibling);
    if (!IsNameTaken(error)) return CopyIntoPlace(path, target, false);
  }
  ::SetLastError(ERROR_ALREADY_EXISTS);
  return false;
}

}  // namespace platform
