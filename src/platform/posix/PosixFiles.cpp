#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Files.h"
#include "platform/OsFile.h"
#include "platform/SystemText.h"
#include "platform/posix/HandlePaths.h"
#include "platform/posix/LongPaths.h"
#include "platform/writeback/FileReplacement.h"
#include "platform/writeback/TransientFiles.h"

namespace platform {

bool CreateFolder(const std::string& path) {
  return ::mkdir(SystemName(path).c_str(), 0777) == 0;
}

bool IsDanglingLink(const std::string& path) {
  struct stat info {};
  const std::string name = SystemName(path);
  return ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
         ::stat(name.c_str(), &info) != 0;
}

bool CreateFolderLike(const std::string& path, const std::string& reference) {
  struct stat info {};
  const mode_t mode =
      ::stat(SystemName(reference).c_str(), &info) == 0 ? (info.st_mode & 0777) | 0700 : 0777;
  return ::mkdir(SystemName(path).c_str(), mode) == 0;
}

std::size_t MaxFolderPathLength() {
  return PATH_MAX - 1;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  const std::string base = SystemName(folder);
  const SystemPath path(base.empty() ? std::string(".") : base);
  const int fd = ::openat(path.Folder(), path.Name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return entries;
  }
  // Entries are asked about relative to the open folder, however deep it lies.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string systemName = entry->d_name;
    if (systemName == "." || systemName == "..") continue;
    struct stat own {};
    struct stat target {};
    const bool isLink =
        ::fstatat(fd, systemName.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    EntryKind kind = EntryKind::Other;
    if (::fstatat(fd, systemName.c_str(), &target, 0) == 0) {
      if (S_ISDIR(target.st_mode))
        kind = EntryKind::Folder;
      else if (S_ISREG(target.st_mode))
        kind = EntryKind::File;
    }
    entries.push_back({NameFromSystem(systemName), kind, isLink});
  }
  ::closedir(dir);
  return entries;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  const SystemPath name(SystemName(path));
  return ::fstatat(name.Folder(), name.Name(), &info, 0) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  const SystemPath name(SystemName(path));
  return ::fstatat(name.Folder(), name.Name(), &info, 0) == 0 && S_ISDIR(info.st_mode);
}

namespace {

thread_local unsigned newFileMask = 07777;
thread_local int livingLimits = 0;

}  // namespace

NewFilePermissionLimit::NewFilePermissionLimit(const std::string& reference)
    : previous_(newFileMask) {
  ++livingLimits;
  struct stat info {};
  if (::stat(SystemName(reference).c_str(), &info) == 0) newFileMask &= info.st_mode & 0777;
}

NewFilePermissionLimit::~NewFilePermissionLimit() {
  --livingLimits;
  newFileMask = previous_;
}

unsigned NewFilePermissionMask() noexcept {
  return newFileMask;
}

void NarrowNewFilePermissions(unsigned bits) noexcept {
  // Without a limit to end it, a narrowing would outlast its files.
  if (livingLimits > 0) newFileMask &= bits | ~0777u;
}

unsigned PermissionBitsOf(const std::string& path) {
  struct stat info {};
  if (::stat(SystemName(path).c_str(), &info) != 0) return 0777;
  return info.st_mode & 0777;
}

int GivePermissionsOf(const std::string& path, const std::string& reference) {
  struct stat info {};
  mode_t mode;
  if (::stat(SystemName(reference).c_str(), &info) == 0) {
    // The old file's own permissions, no wider than this thread's limit.
    mode = info.st_mode & 07777 & (newFileMask | ~0777u);
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask & newFileMask;
  }
  return ::chmod(SystemName(path).c_str(), mode) == 0 ? 0 : -errno;
}

void GiveCopyAttributesOf(const std::string&, const std::string&) {
  // A copy's permissions come from NewFilePermissionLimit and GivePermissionsOf.
}

bool DeleteFile(const std::string& path) {
  // A file without a name goes when its last handle closes.
  if (IsHandlePath(path)) return false;
  ForgetTransientFile(path);
  return ::unlink(SystemName(path).c_str()) == 0;
}

namespace {

// Gives a file without a name the name `to`, replacing what is there: it is
// linked under a fresh name beside `to` (a link never replaces), which is
// then renamed over `to`.
bool LinkIntoPlace(const std::string& handlePath, const std::string& to) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string aside = SiblingName(to);
    NoteTransientFile(aside);
    const std::string asideName = SystemName(aside);
    if (::linkat(AT_FDCWD, handlePath.c_str(), AT_FDCWD, asideName.c_str(), AT_SYMLINK_FOLLOW) !=
        0) {
      const int error = errno;
      ForgetTransientFile(aside);
      if (error == EEXIST) continue;
      errno = error;
      return false;
    }
    if (::rename(asideName.c_str(), SystemName(to).c_str()) == 0) {
      ForgetTransientFile(aside);
      return true;
    }
    const int error = errno;
    ::unlink(asideName.c_str());
    ForgetTransientFile(aside);
    errno = error;
    return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

bool RenameFile(const std::string& from, const std::string& to) {
  if (IsHandlePath(from)) return LinkIntoPlace(from, to);
  if (::rename(SystemName(from).c_str(), SystemName(to).c_str()) != 0) return false;
  ForgetTransientFile(from);
  return true;
}

bool RenameFileIfAbsent(const std::string& from, const std::string& to) {
  const std::string target = SystemName(to);
  // A link never replaces its target, so the check and the naming are one step.
  if (IsHandlePath(from)) {
    return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }
  const std::string source = SystemName(from);
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    ForgetTransientFile(from);
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Where the file system cannot rename without replacing, a second link
  // fails on an existing target just the same.
  if (::link(source.c_str(), target.c_str()) == 0) {
    ForgetTransientFile(from);
    ::unlink(source.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // A file system without hard links: the plain rename, unless the name is taken.
  if (FileExists(to) || FolderExists(to)) {
    errno = EEXIST;
    return false;
  }
  return RenameFile(from, to);
}

int SyncFolder(const std::string& folder) {
  const std::string name = folder.empty() ? std::string(".") : SystemName(folder);
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int result = ::fsync(fd) == 0 ? 0 : -errno;
  ::close(fd);
  return result;
}

std::string ExpandFileName(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    std::string base = cwd != nullptr ? NameFromSystem(cwd) : "/";
    std::free(cwd);
    if (base.back() != '/') base += '/';
    absolute = base + absolute;
  }
  // Resolve "." and ".." as text, keeping a trailing separator.
  const bool trailing = absolute.size() > 1 && absolute.back() == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const auto& part : parts) result += "/" + part;
  if (result.empty()) return "/";
  if (trailing) result += '/';
  return result;
}

namespace {

// The absolute form of `path` with the links of its longest existing
// leading part resolved and no trailing separator.
std::string ResolvedPath(const std::string& path) {
  std::string rest = ExpandFileName(path);
  while (rest.size() > 1 && rest.back() == '/') rest.pop_back();
  std::string missing;  // the tail that does not exist (yet)
  for (;;) {
    char* real = ::realpath(SystemName(rest).c_str(), nullptr);
    if (real != nullptr) {
      std::string resolved = NameFromSystem(real);
      std::free(real);
      if (resolved.size() > 1 && !missing.empty()) resolved += '/';
      return resolved + missing;
    }
    const size_t slash = rest.rfind('/');
    if (slash == std::string::npos || rest == "/") return rest + missing;
    missing = rest.substr(slash + 1) + (missing.empty() ? "" : "/" + missing);
    rest = slash == 0 ? "/" : rest.substr(0, slash);
  }
}

}  // namespace

bool IsSameOrInside(const std::string& path, const std::string& folder) {
  const std::string inner = ResolvedPath(path);
  const std::string outer = ResolvedPath(folder);
  if (inner == outer || outer == "/") return true;
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == '/';
}

bool IsSamePath(const std::string& a, const std::string& b) {
  return ResolvedPath(a) == ResolvedPath(b);
}

std::string SystemTempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir != nullptr ? NameFromSystem(tmpdir) : "";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || !FolderExists(folder)) folder = "/tmp";
  return folder;
}

}  // namespace platform
