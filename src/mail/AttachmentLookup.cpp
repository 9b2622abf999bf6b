#include "mail/AttachmentLookup.h"

#include <algorithm>
#include <optional>

#include "mail/MapMessage.h"
#include "platform/Files.h"
#include "platform/FolderText.h"

namespace mail {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// "X:" at the start.
bool HasDrive(const std::string& path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':';
}

// Rooted on this system: "/..." on POSIX; on Windows a drive root or "\\...".
bool IsAbsolute(const std::string& local) {
#ifdef _WIN32
  // "C:\x" counts as rooted but "C:x" does not, since Windows resolves the latter against the
  // drive's current folder.
  return (HasDrive(local) && local.size() > 2 && IsSeparator(local[2])) ||
         (!local.empty() && IsSeparator(local[0]));
#else
  return !local.empty() && local[0] == '/';
#endif
}

// The folder and file names of a path, without drive, empty names and ".".
std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  std::string name;
  // The index runs one past the last character so that the end of the text closes the final name
  // as a separator would. "C:\Mail\.\a.pdf" gives "Mail" and "a.pdf"; ".." is kept for the caller
  // to handle.
  for (size_t i = HasDrive(path) ? 2 : 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (!name.empty() && name != ".") names.push_back(name);
      name.clear();
    } else {
      name += path[i];
    }
  }
  return names;
}

// The names of a path with every ".." taken back against the name before it;
// `climbs` tells whether one climbed above the start.
std::vector<std::string> ResolvedNamesOf(const std::string& path, bool& climbs) {
  std::vector<std::string> resolved;
  climbs = false;
  for (std::string& name : NamesOf(path)) {
    if (name != "..") {
      resolved.push_back(std::move(name));
    } else if (!resolved.empty()) {
      resolved.pop_back();
    } else {
      climbs = true;
    }
  }
  return resolved;
}

}  // namespace

AttachmentLookup::AttachmentLookup(std::string sourceFolder, std::vector<DriveMapping> drives)
    : sourceFolder_(platform::AddTrailingSlash(sourceFolder)), drives_(std::move(drives)) {}

AttachmentLookup::Found AttachmentLookup::Find(const std::string& written) const {
  return Find(written, [](const std::string& path) { return platform::FileExists(path); });
}

AttachmentLookup::Found AttachmentLookup::Find(
    const std::string& written, const std::function<bool(const std::string& path)>& take) const {
  // Enough for the attachments of any real installation; past it, paths are
  // looked for anew each time rather than memory growing without end.
  constexpr size_t kRemembered = 1 << 18;
  std::optional<Found> known;
  {
    const std::lock_guard lock(memory_->mutex);
    const auto it = memory_->found.find(written);
    if (it != memory_->found.end()) known = it->second;
  }
  if (known) {
    if (known->way == Way::NotFound) return *known;
    // Where it was found before, unless it has gone since.
    if (take(known->path)) return *known;
  }
  // A file's tail holds at least one folder besides its name.
  Found found = Search(written, take, 2);
  const std::lock_guard lock(memory_->mutex);
  if (memory_->found.size() < kRemembered || known) memory_->found[written] = found;
  return found;
}

AttachmentLookup::Found AttachmentLookup::FindFolder(const std::string& written) const {
  return Search(
      platform::RemoveTrailingSlash(written),
      [](const std::string& path) { return platform::FolderExists(path); }, 1);
}

AttachmentLookup::Found AttachmentLookup::Search(
    const std::string& written, const std::function<bool(const std::string& path)>& take,
    size_t minTailNames) const {
  const std::string local = LocalAttachmentPath(written);
  const bool drive = HasDrive(written);
  if (IsAbsolute(local)) {
    if (take(local)) return {local, Way::AsWritten};
  } else if (!drive) {
    bool climbs = false;
    ResolvedNamesOf(written, climbs);
    if (climbs || local.empty()) return {local, Way::NotFound};
    const std::string relative = sourceFolder_ + local;
    if (take(relative)) return {relative, Way::SourceRelative};
  }
  const std::vector<std::string> names = NamesOf(written);
  if (drive) {
    // ".." never climbs above the drive's root, and so not out of its folder.
    bool climbs = false;
    const std::vector<std::string> below = ResolvedNamesOf(written, climbs);
    for (const DriveMapping& mapping : drives_) {
      if (UpperCase(mapping.letter) != UpperCase(written[0])) continue;
      std::string mapped = platform::RemoveTrailingSlash(mapping.folder);
      for (const std::string& name : below) mapped += platform::kPathDelimiter + name;
      if (!below.empty() && take(mapped)) return {mapped, Way::Drive};
    }
  }
  // Longest first; a tail that climbs out with ".." is no place below the source.
  for (size_t first = 0; first + minTailNames <= names.size(); ++first) {
    bool climbs = false;
    std::string tail = sourceFolder_;
    for (size_t i = first; i < names.size(); ++i) {
      climbs = climbs || names[i] == "..";
      tail += names[i];
      if (i + 1 < names.size()) tail += platform::kPathDelimiter;
    }
    if (!climbs && take(tail)) return {tail, Way::Tail};
  }
  return {local, Way::NotFound};
}

bool AttachmentLookup::IsOutsideSourceFolder(const std::string& path) const {
  bool climbs = false;
  bool folderClimbs = false;
  const std::vector<std::string> names = ResolvedNamesOf(path, climbs);
  const std::vector<std::string> folder = ResolvedNamesOf(sourceFolder_, folderClimbs);
  // A path below the folder starts as the folder does, from the same root.
  if (climbs || folderClimbs || IsAbsolute(path) != IsAbsolute(sourceFolder_) ||
      HasDrive(path) != HasDrive(sourceFolder_) ||
      (HasDrive(path) && UpperCase(path[0]) != UpperCase(sourceFolder_[0])) ||
      names.size() <= folder.size()) {
    return true;
  }
  return !std::equal(folder.begin(), folder.end(), names.begin());
}

bool ParseDriveMapping(const std::string& text, DriveMapping& mapping) {
  // Four characters is the shortest valid text, such as "D:=x"; the length is tested first so that
  // the indexing stays in range.
  if (text.size() < 4 || !IsDriveLetter(text[0]) || text[1] != ':' || text[2] != '=') {
    return false;
  }
  mapping.letter = UpperCase(text[0]);
  mapping.folder = text.substr(3);
  return true;
}

}  // namespace mail
