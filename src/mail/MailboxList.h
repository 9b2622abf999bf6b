// "Mailboxes.txt", the list of converted mailboxes that Torvane 3.6 reads:
// three lines per mailbox (its ".kmx" path, its unread messages, its
// messages), every line ending in CR LF.
//
// The list only grows: a run puts each mailbox it finishes into the list
// that earlier runs left, in place when the mailbox is listed already (with
// this run's counts) and at the end when it is new, and the file is written
// back after every mailbox so that a run stopped, failed or killed leaves
// every mailbox converted so far listed. A file that is not a sound list
// (a stray line at its end) keeps every complete entry.
#pragma once

#include <string>
#include <vector>

#include "platform/Env.h"

namespace platform {
class StringList;
}

namespace mail {

class MailboxList {
 public:
  // The list in the file at `path`; empty when there is none. Nothing is
  // written until Save. Raises platform::Exception when something stands
  // there that is no list to keep: a folder or other file that is no
  // regular one, a file too large for a list, or one that cannot be read.
  // The file is read and written through `env`, which outlives the list.
  explicit MailboxList(std::string path, platform::Env& env = platform::Env::Default());

  // Takes in the entries of `summary` (three lines each, as ConvertMailbox
  // adds them): each replaces the entry of the same mailbox path, or is
  // added at the end.
  void Put(const platform::StringList& summary);
  // Writes the list, crash-safe, when it differs from the file or there is
  // no file yet; a list unchanged leaves the file untouched. Raises
  // EFCreateError when the file cannot be written.
  void Save();

  struct Entry {
    std::string path;
    std::string unread;
    std::string messages;
  };
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::string Text() const;

  std::string path_;
  platform::Env* env_;
  std::vector<Entry> entries_;
  std::string onDisk_;  // the file's bytes as last read or written
  bool exists_ = false;
};

}  // namespace mail
