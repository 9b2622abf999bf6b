#include "mail/MailboxResume.h"

#include <utility>

#include "mail/MigrationUi.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "qdb/QDB.h"

namespace mail {

void ReportEarlierUnreadable(MigrationUi& ui, const std::string& sourcePath,
                             const std::vector<int32_t>& positions) {
  if (positions.empty()) return;
  std::string numbers;
  for (const int32_t position : positions) {
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(static_cast<int64_t>(position) + 1);
  }
  ui.ProblemReported(sourcePath + ": " + std::to_string(positions.size()) +
                     (positions.size() == 1 ? " message" : " messages") +
                     " could not be read by an earlier run and " +
                     (positions.size() == 1 ? "was" : "were") + " not converted (message " +
                     numbers + ")");
  ui.MessagesPassedOver(sourcePath, static_cast<int>(positions.size()));
}

void AddMailboxSummary(platform::StringList& mailboxSummary, const std::string& destPath,
                       const ConversionRecord& record, int32_t sourceCount) {
  // Messages passed over as unreadable were not written.
  const int32_t written = sourceCount - static_cast<int32_t>(record.unreadable.size());
  mailboxSummary.Add(destPath);
  mailboxSummary.Add(std::to_string(record.unread));
  mailboxSummary.Add(std::to_string(written));
}

MailboxResume::MailboxResume(qdb::TQDB& dest, qdb::TQDB& source, const std::string& sourcePath,
                             const std::string& destPath, bool restart, bool restartChanged,
                             std::string storedIndex)
    : dest_(dest), source_(source), sourcePath_(sourcePath) {
  const int32_t count = source.Count();
  // A mailbox that cannot be continued is left exactly as it is.
  ConversionRecordSearch earlier;
  try {
    earlier = FindConversionRecords(dest, source, sourcePath, destPath, restart);
  } catch (...) {
    dest.SetReadOnly(true);
    throw;
  }
  ResumePoint resume = FindResumePoint(earlier, count, restart);
  // A restart cut short goes on as one for a source it found changed.
  const bool restarts =
      restart || (restartChanged && resume.kind == ResumePoint::Kind::SourceChanged);
  if (restarts) resume = {};
  if (resume.kind == ResumePoint::Kind::SourceChanged) {
    dest.SetReadOnly(true);
    throw platform::Exception(SourceChangedText(sourcePath));
  }
  if (restarts) {
    // What earlier runs converted from this source goes, together with the
    // messages of this run at its write-back: a restart replaces them.
    RemoveEarlierConversions(dest, earlier);
    earlier = {};
  }
  recordKey_ = earlier.match ? earlier.match->key : NewConversionRecordKey(dest);
  if (earlier.match) dest.ReadInternalItem(recordKey_, recordOnDisk_);
  if (earlier.match) record_ = earlier.match->record;
  record_.storedIndex = std::move(storedIndex);
  convertedBefore_ = resume.kind == ResumePoint::Kind::Converted;
  start_ = resume.start;
  converted_ = start_;
  unread_ = record_.unread;
  if (!convertedBefore_) firstKey_ = NextMessageKey(dest);
}

std::string MailboxResume::NextKey() const {
  return std::to_string(firstKey_ + written_);
}

void MailboxResume::MessageWritten(int32_t position, bool unread) {
  ++written_;
  if (unread) ++unread_;
  converted_ = position + 1;
}

void MailboxResume::MessageUnreadable(int32_t position) {
  record_.unreadable.push_back(position);
  converted_ = position + 1;
}

void MailboxResume::Keep(bool complete) {
  if (converted_ == 0 && !complete) return;  // nothing to continue from
  record_.sourcePath = sourcePath_;
  record_.entries = SourceEntriesDigest(source_, converted_);
  record_.sample = SourceSampleDigest(source_, converted_);
  record_.converted = converted_;
  record_.unread = unread_;
  record_.complete = complete;
  AddKeyRange(record_, firstKey_, firstKey_ + written_ - 1);
  std::string encoded = EncodeConversionRecord(record_);
  if (converted_ == start_ && encoded == recordOnDisk_) return;
  try {
    dest_.WriteInternalItem(recordKey_, encoded);
  } catch (...) {
    // Messages without a record that counts them would be converted again
    // by the next run: this run's additions are dropped instead.
    dest_.SetSaveOnClose(false);
    throw;
  }
}

void MailboxResume::ReportEarlierUnreadable(MigrationUi& ui) const {
  mail::ReportEarlierUnreadable(ui, sourcePath_, record_.unreadable);
}

void MailboxResume::AddSummary(platform::StringList& mailboxSummary, const std::string& destPath,
                               int32_t sourceCount) const {
  ConversionRecord counted = record_;
  counted.unread = unread_;
  AddMailboxSummary(mailboxSummary, destPath, counted, sourceCount);
}

}  // namespace mail
