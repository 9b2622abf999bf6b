// Files and folders on Windows, through the 8-bit ("A") file services so that
// paths stay the ANSI texts the rest of the program handles.
#include <string>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "platform/windows/WindowsApi.h"
#include "platform/writeback/FileReplacement.h"
#include "platform/writeback/TransientFiles.h"

namespace platform {

namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

bool CreateFolder(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool IsDanglingLink(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  // Opening follows the link: it fails when the target is gone.
  const HANDLE target =
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(target);
  return false;
}

bool CreateFolderLike(const std::string& path, const std::string& /*reference*/) {
  return CreateFolder(path);
}

std::size_t MaxFolderPathLength() {
  return MAX_PATH - 13;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::string base = folder;
  if (!base.empty() && !IsSeparator(base.back()) && base.back() != ':') base += kPathDelimiter;
  // Every attribute is asked for: hidden, system and read-only entries count too.
  WIN32_FIND_DATAA found;
  const HANDLE search = ::FindFirstFileA((base + "*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                        (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                         found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    DWORD attributes = found.dwFileAttributes;
    // What a link leads to, as for any other path: the attributes of its target.
    if (isLink) attributes = ::GetFileAttributesA((base + name).c_str());
    EntryKind kind = EntryKind::Other;
    if (attributes != kNoAttributes) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        kind = EntryKind::Folder;
      else if ((attributes & FILE_ATTRIBUTE_DEVICE) == 0)
        kind = EntryKind::File;
    }
    entries.push_back({name, kind, isLink});
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return entries;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != kNoAttributes &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int GivePermissionsOf(const std::string&, const std::string&) {
  // Access on Windows is the folder's inherited access list, which a file
  // created beside the old one already has; there are no mode bits to copy.
  return 0;
}

// Access comes from the folder's inherited list; there are no bits to limit.
NewFilePermissionLimit::NewFilePermissionLimit(const std::string&) : previous_(07777) {}
NewFilePermissionLimit::~NewFilePermissionLimit() = default;
unsigned NewFilePermissionMask() noexcept {
  return 07777;
}
void NarrowNewFilePermissions(unsigned) noexcept {}
unsigned PermissionBitsOf(const std::string&) {
  return 0777;
}

void GiveCopyAttributesOf(const std::string& path, const std::string& original) {
  // What CopyFileA keeps of its source: the attributes a user sets and the
  // time of the last change. The time goes first: a read-only file takes it too.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(original.c_str(), GetFileExInfoStandard, &data)) return;
  const HANDLE handle = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::SetFileTime(handle, nullptr, nullptr, &data.ftLastWriteTime);
    ::CloseHandle(handle);
  }
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE;
  if ((data.dwFileAttributes & kKept) != 0) {
    ::SetFileAttributesA(path.c_str(), data.dwFileAttributes & kKept);
  }
}

bool DeleteFile(const std::string& path) {
  ForgetTransientFile(path);
  return ::DeleteFileA(path.c_str()) != 0;
}

namespace {

// Write-through: the call returns once the rename is on the disk.
bool Move(const std::string& from, const std::string& to, DWORD flags) {
  return ::MoveFileExA(from.c_str(), to.c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool RenameFile(const std::string& from, const std::string& to) {
  if (Move(from, to, MOVEFILE_REPLACE_EXISTING)) {
    ForgetTransientFile(from);
    return true;
  }
  // A target that someone holds open (sharing deletion, as readers here do)
  // cannot be replaced, but it can be renamed: set it aside under a unique
  // name, move the new file in, and delete the old one, which vanishes when
  // its last holder closes it. If the move fails the old file goes back.
  if (::GetLastError() != ERROR_ACCESS_DENIED || !FileExists(from) || !FileExists(to)) {
    return false;
  }
  std::string aside;
  {
    OsFile reserved;
    if (CreateSiblingFile(to, reserved, aside) != 0) return false;
  }
  // The old file is about to stand under this name: an interruption must not delete it.
  ForgetTransientFile(aside);
  if (!Move(to, aside, MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = ::GetLastError();
    DeleteFile(aside);
    ::SetLastError(error);
    return false;
  }
  if (!Move(from, to, 0)) {
    const DWORD error = ::GetLastError();
    Move(aside, to, 0);
    ::SetLastError(error);
    return false;
  }
  DeleteFile(aside);
  ForgetTransientFile(from);
  return true;
}

bool RenameFileIfAbsent(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target.
  if (!Move(from, to, 0)) return false;
  ForgetTransientFile(from);
  return true;
}

int SyncFolder(const std::string&) {
  // Renames are written through (RenameFile); folders cannot be flushed on their own.
  return 0;
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return ExpandFileName(".");
  char buffer[MAX_PATH];
  char* namePart = nullptr;
  DWORD length = ::GetFullPathNameA(path.c_str(), sizeof buffer, buffer, &namePart);
  if (length == 0) return path;
  if (length < sizeof buffer) return std::string(buffer, length);
  std::string longer(length, '\0');
  length = ::GetFullPathNameA(path.c_str(), length, longer.data(), &namePart);
  longer.resize(length);
  return longer;
}

namespace {

// The absolute form of `text` in lower case with backslashes, without a
// trailing one (but for a drive root). The long form of its names when it
// exists: "PROGRA~1" and "Program Files" are one folder.
std::string FoldedPath(const std::string& text) {
  std::string result = ExpandFileName(text);
  char buffer[MAX_PATH];
  const DWORD length = ::GetLongPathNameA(result.c_str(), buffer, sizeof buffer);
  if (length > 0 && length < sizeof buffer) result.assign(buffer, length);
  for (char& c : result) {
    if (c == '/') c = '\\';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (result.size() > 1 && result.back() == '\\' && result[result.size() - 2] != ':') {
    result.pop_back();
  }
  return result;
}

}  // namespace

bool IsSamePath(const std::string& a, const std::string& b) {
  return FoldedPath(a) == FoldedPath(b);
}

bool IsSameOrInside(const std::string& path, const std::string& folder) {
  // Names on Windows compare without regard to case; either separator may be written.
  const std::string inner = FoldedPath(path);
  const std::string outer = FoldedPath(folder);
  if (inner == outer) return true;
  const std::string prefix = outer.back() == '\\' ? outer : outer + '\\';
  return inner.compare(0, prefix.size(), prefix) == 0;
}

std::string SystemTempFolder() {
  char buffer[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof buffer, buffer);
  std::string folder = length > 0 && length < sizeof buffer ? std::string(buffer, length) : ".";
  // A drive root keeps its separator: "C:" alone would mean the drive's current folder.
  while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != ':') {
    folder.pop_back();
  }
  return folder;
}

}  // namespace platform
