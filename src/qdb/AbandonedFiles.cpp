#include "qdb/AbandonedFiles.h"

#include <string_view>

#include "platform/Files.h"
#include "platform/writeback/FileReplacement.h"

namespace qdb {

namespace {

bool IsWorkingFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "QDD";
  constexpr std::string_view kSuffix = ".tmp";
  // At least one digit must stand between the two: "QDD.tmp" is refused, "QDD1.tmp" goes on to the
  // digit check.
  if (name.size() <= kPrefix.size() + kSuffix.size() || name.substr(0, 3) != kPrefix ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  const std::string_view unique = name.substr(3, name.size() - 3 - kSuffix.size());
  if (unique.size() > 8) return false;
  for (const char c : unique) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void RemoveAbandonedWorkingFiles(const std::string& folder) {
  if constexpr (!kWorkingFilesHeldLocked) return;
  std::string base = folder;
  if (!base.empty() && base.back() != platform::kPathDelimiter) base += platform::kPathDelimiter;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    if (entry.kind != platform::EntryKind::File || entry.isLink || !IsWorkingFileName(entry.name)) {
      continue;
    }
    platform::RemoveAbandonedFile(base + entry.name);
  }
}

}  // namespace qdb
