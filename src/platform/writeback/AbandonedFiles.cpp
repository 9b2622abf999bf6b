#include "platform/writeback/AbandonedFiles.h"

#include "platform/Files.h"

namespace platform {

namespace {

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

bool IsWorkingFileName(std::string_view name, std::string_view prefix) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= prefix.size() + kSuffix.size() || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  const std::string_view unique =
      name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  if (unique.size() > 8) return false;
  for (const char c : unique) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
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

void RemoveAbandonedWorkingFiles(const std::string& folder, std::string_view prefix) {
  if constexpr (!kWorkingFilesHeldLocked) return;
  std::string base = folder;
  if (!base.empty() && base.back() != kPathDelimiter) base += kPathDelimiter;
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (entry.kind != EntryKind::File || entry.isLink || !IsWorkingFileName(entry.name, prefix)) {
      continue;
    }
    RemoveAbandonedFile(base + entry.name);
  }
}

}  // namespace platform
