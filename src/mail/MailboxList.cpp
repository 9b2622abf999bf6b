#include "mail/MailboxList.h"

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/OsFile.h"
#include "platform/StringList.h"

namespace mail {

namespace {

// Far more than three lines for every mailbox an installation can hold.
constexpr int64_t kMaxListBytes = 256ll * 1024 * 1024;

}  // namespace

MailboxList::MailboxList(std::string path, platform::Env& env)
    : path_(std::move(path)), env_(&env) {
  platform::OsFile file;
  int64_t size = 0;
  const int opened = env_->OpenRegular(file, path_, size);
  // A folder does not open as a file on Windows: it fails with an error.
  if (opened == platform::OsFile::kNotRegularFile ||
      (opened != 0 && platform::FolderExists(path_))) {
    // As a save over it would fail.
    throw platform::Exception(platform::FormatMessage("Cannot create file %s", path_) +
                              ": it is not a file");
  }
  if (opened != 0) {
    // None there yet; one that is there but cannot be read would be replaced
    // by a list that lacks its mailboxes.
    if (platform::FileExists(path_)) throw platform::EFOpenError(path_, opened);
  } else {
    if (size > kMaxListBytes) {
      throw platform::Exception(path_ + " is too large to be a list of converted mailboxes");
    }
    onDisk_.resize(static_cast<size_t>(size));
    const int64_t got = file.Read(onDisk_.data(), onDisk_.size());
    if (got < 0) throw platform::EFOpenError(path_, static_cast<int>(got));
    onDisk_.resize(static_cast<size_t>(got));
    exists_ = true;
  }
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
  const int error = platform::WriteFileAtomically(path_, text, *env_);
  if (error != 0) throw platform::EFCreateError(path_, error);
  onDisk_ = std::move(text);
  exists_ = true;
}

}  // namespace mail
