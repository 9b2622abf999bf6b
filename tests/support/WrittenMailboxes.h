// The 3.6 mailboxes a run wrote below a folder, each one opened and every
// item read back, so that a torn or unsound file shows in the counts.
#pragma once

#include <string>

namespace testing_support {

struct WrittenMailboxes {
  int mailboxes = 0;    // ".kmx" files
  long long items = 0;  // their items, all of them read
  int emptyItems = 0;   // items that read back as nothing
  int otherFiles = 0;   // anything but a mailbox (settings, a working file left behind)
};

// Every file below `folder` (and its subfolders). A mailbox that cannot be
// opened or read throws, as the database does.
WrittenMailboxes ReadWrittenMailboxes(const std::string& folder);

}  // namespace testing_support
