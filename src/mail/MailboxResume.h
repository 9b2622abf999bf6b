// The resume bookkeeping of one mailbox's conversion: the conversion record
// an earlier run left in the destination (ConversionRecord.h), where this run
// continues, how far it got, and the record it writes at the end so that the
// next run continues after it.
//
// One `MailboxResume` per mailbox, on the converting thread, over the open
// source and destination; both must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mail/ConversionRecord.h"

namespace platform {
class StringList;
}

namespace qdb {
class TQDB;
}

namespace mail {

class MigrationUi;

// What a later run says of the messages an earlier one passed over, which
// stay unconverted (`positions` from 0).
void ReportEarlierUnreadable(MigrationUi& ui, const std::string& sourcePath,
                             const std::vector<int32_t>& positions);

// Adds the three summary lines of "Mailboxes.txt" for `destPath`, converted
// under `record` from a source of `sourceCount` messages.
void AddMailboxSummary(platform::StringList& mailboxSummary, const std::string& destPath,
                       const ConversionRecord& record, int32_t sourceCount);

class MailboxResume {
 public:
  // Finds where an earlier run left the conversion of `source` into `dest`.
  // `restart` converts from the first message and removes what earlier runs
  // converted from the source; `restartChanged` does so only for a source
  // that changed since. A source that changed otherwise fails with
  // SourceChangedText, and a destination whose records cannot be read fails
  // too; either way `dest` is made read-only, so it stays exactly as it is.
  // `storedIndex` is the digest of the source's index as stored, or empty.
  MailboxResume(qdb::TQDB& dest, qdb::TQDB& source, const std::string& sourcePath,
                const std::string& destPath, bool restart, bool restartChanged,
                std::string storedIndex);
  MailboxResume(const MailboxResume&) = delete;
  MailboxResume& operator=(const MailboxResume&) = delete;

  // Converted in full before: nothing is to be written.
  bool ConvertedBefore() const { return convertedBefore_; }
  // The first source message this run converts.
  int32_t Start() const { return start_; }
  // Source messages passed so far, by earlier runs and this one.
  int32_t Converted() const { return converted_; }
  // Messages this run wrote.
  int32_t Written() const { return written_; }
  // The key of the next message this run writes.
  std::string NextKey() const;

  // Source message `position` was written; `unread` as the message says.
  void MessageWritten(int32_t position, bool unread);
  // Source message `position` was passed over as unreadable, for good.
  void MessageUnreadable(int32_t position);

  // Puts the record into `dest`, to go to disk with the messages at
  // write-back so that the two agree however the run ends. `complete`: the
  // source was converted to its end. A failure to put it drops this run's
  // additions (they would be converted again) and passes on.
  void Keep(bool complete);

  void ReportEarlierUnreadable(MigrationUi& ui) const;
  void AddSummary(platform::StringList& mailboxSummary, const std::string& destPath,
                  int32_t sourceCount) const;

 private:
  qdb::TQDB& dest_;
  qdb::TQDB& source_;
  const std::string sourcePath_;
  ConversionRecord record_;
  std::string recordKey_;
  // The record as the mailbox holds it: a run that adds nothing and would
  // write the same leaves the file as it is.
  std::string recordOnDisk_;
  bool convertedBefore_ = false;
  int32_t start_ = 0;
  int32_t converted_ = 0;
  int32_t written_ = 0;
  int32_t unread_ = 0;
  // This run's messages take the keys from here on, one after another.
  int64_t firstKey_ = 0;
};

}  // namespace mail
