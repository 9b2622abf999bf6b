#include "mail/MailboxList.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/StringList.h"

namespace mail {

MailboxList::MailboxList(std::string path) : path_(std::move(path)) {
  exists_ = platform::FileExists(path_) && platform::ReadWholeFile(path_, onDisk_);
  if (!exists_) onDisk_.clear();
  platform::StringList lines;
  lines.SetText(onDisk_);
  // Complete entries only: lines past the last whole entry are no mailbox.
  for (int i = 0; i + 2 < lines.Count(); i += 3) {
    entries_.push_back({lines[i], lines[i + 1], lines[i + 2]});
  }
}

void MailboxList::Put(const platform::StringList& summary) {
  for (int i = 0; i + 2 < summary.Count(); i += 3) {
    Entry entry{summary[i], summary[i + 1], summary[i + 2]};
    bool listed = false;
    for (Entry& known : entries_) {
      if (known.path != entry.path) continue;
      known = entry;
      listed = true;
      break;
    }
    if (!listed) entries_.push_back(std::move(entry));
  }
}

std::string MailboxList::Text() const {
  std::string text;
  for (const Entry& entry : entries_) {
    text += entry.path + "\r\n" + entry.unread + "\r\n" + entry.messages + "\r\n";
  }
  return text;
}

void MailboxList::Save() {
  std::string text = Text();
  if (exists_ && text == onDisk_) return;
  const int error = platform::WriteFileAtomically(path_, text);
  if (error != 0) throw platform::EFCreateError(path_, error);
  onDisk_ = std::move(text);
  exists_ = true;
}

}  // namespace mail
