#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/FileReplacement.h"
#include "platform/Files.h"
#include "platform/OsFile.h"
#include "platform/SystemText.h"

namespace platform {

bool CreateFolder(const std::string& path) {
  return ::mkdir(SystemName(path).c_str(), 0777) == 0;
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::string base = SystemName(folder);
  DIR* dir = ::opendir(base.empty() ? "." : base.c_str());
  if (dir == nullptr) return entries;
  if (!base.empty() && base.back() != kPathDelimiter) base += kPathDelimiter;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string systemName = entry->d_name;
    if (systemName == "." || systemName == "..") continue;
    const std::string full = base + systemName;
    struct stat own {};
    struct stat target {};
    const bool isLink = ::lstat(full.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    EntryKind kind = EntryKind::Other;
    if (::stat(full.c_str(), &target) == 0) {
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
  return ::stat(SystemName(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(SystemName(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int GivePermissionsOf(const std::string& path, const std::string& reference) {
  struct stat info {};
  mode_t mode;
  if (::stat(SystemName(reference).c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return ::chmod(SystemName(path).c_str(), mode) == 0 ? 0 : -errno;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
  OsFile source;
  if (source.Open(from, OpenMode::ReadOnly) != 0) return false;
  const int64_t size = source.Size();
  if (size < 0) return false;
  return ReplaceFileWith(to, [&](OsFile& target) {
           const int64_t copied = target.CopyFrom(source, size);
           if (copied < 0) return static_cast<int>(copied);
           return copied == size ? 0 : -EIO;
         }) == 0;
}

bool DeleteFile(const std::string& path) {
  return ::unlink(SystemName(path).c_str()) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(SystemName(from).c_str(), SystemName(to).c_str()) == 0;
}

bool RenameFileNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Where the file system cannot rename without replacing, a second link
  // fails on an existing target just the same.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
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

std::string SystemTempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir != nullptr ? NameFromSystem(tmpdir) : "";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || !FolderExists(folder)) folder = "/tmp";
  return folder;
}

}  // namespace platform
