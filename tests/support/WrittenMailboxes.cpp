#include "support/WrittenMailboxes.h"

#include <filesystem>

#include "platform/MemoryStream.h"
#include "qdb/QDB.h"

namespace testing_support {

WrittenMailboxes ReadWrittenMailboxes(const std::string& folder) {
  WrittenMailboxes found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().extension() != ".kmx") {
      ++found.otherFiles;
      continue;
    }
    ++found.mailboxes;
    qdb::TQDB db;
    db.SetReadOnly(true);
    db.SetFileName(entry.path().string());
    platform::MemoryStream item;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      item.SetSize(0);
      db.GetItem(item);
      if (item.Size() <= 0) ++found.emptyItems;
    }
    found.items += db.Count();
    db.SetFileName("");
  }
  return found;
}

}  // namespace testing_support
