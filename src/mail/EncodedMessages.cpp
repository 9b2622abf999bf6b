#include "mail/EncodedMessages.h"

#include <string_view>
#include <system_error>
#include <unordered_set>

#include "mail/DamagedMessage.h"
#include "mail/MailMessage.h"
#include "mail/MapMessage.h"
#include "mail/MigrationUi.h"
#include "mail/TR3Message.h"
#include "platform/Files.h"
#include "qdb/QDB.h"

namespace mail {

namespace {

// A payload larger than this lets go of its memory before the next message
// takes its place, so that the payloads kept for reuse stay small.
constexpr int64_t kKeptPayloadBytes = 16 * 1024;

}  // namespace

// Makes messages into payloads, reusing one item buffer and one pair of
// records for all of them.
class EncodedMessages::Maker {
 public:
  Maker(qdb::TQDB& source, const AttachmentLookup* attachments)
      : source_(source),
        handling_{attachments,
                  [this](const std::string& path) {
                    message_->notes.push_back({path, {}});
                  },
                  [this](const std::string& written, const std::string& used) {
                    message_->notes.push_back({written, used});
                  },
                  [this](const std::string& written, const std::string& used, bool outside) {
                    message_->attachmentPermissions &= platform::PermissionBitsOf(used);
                    if (outside) message_->notes.push_back({written, used, true});
                  },
                  &source.Env()} {
    tr3m_Reset(source_records_);
    mm_Reset(target_);
  }
  ~Maker() {
    tr3m_Dispose(source_records_);
    mm_Dispose(target_);
  }
  Maker(const Maker&) = delete;
  Maker& operator=(const Maker&) = delete;

  // Makes message `index` into `message`, keeping a failure in it.
  void Make(int32_t index, EncodedMessage& message) noexcept {
    message.notes.clear();
    message.attachmentPermissions = 0777;
    message.unread = false;
    message.failure = nullptr;
    message.unreadable = false;
    message_ = &message;
    try {
      item_.SetSize(0);  // emptied, not released: one buffer serves every message
      source_.SetItemIndex(index);
      ReadMailboxItem(source_, item_, index);
      DecodeMailboxMessage(source_records_, item_, true, index, source_.KeyAt(index));
      MapMessageTakingLines(source_records_, target_, handling_);
      message.unread = !source_records_.Flag2;
      mm_Encode(target_, message.payload);
      message.hash = platform::HashContent(message.payload.View());
    } catch (const EUnreadableMessage&) {
      message.payload.SetSize(0);
      message.failure = std::current_exception();
      message.unreadable = true;
    } catch (...) {
      message.payload.SetSize(0);
      message.failure = std::current_exception();
    }
    tr3m_Dispose(source_records_);
    mm_Dispose(target_);
  }

 private:
  qdb::TQDB& source_;
  const AttachmentHandling handling_;
  EncodedMessage* message_ = nullptr;  // the message in hand
  platform::MemoryStream item_;
  cTR3Message source_records_;
  cMailMessage target_;
};

struct EncodedMessages::Batch {
  explicit Batch(int32_t capacity)
      : messages(new EncodedMessage[static_cast<size_t>(capacity)]), capacity(capacity) {}
  std::unique_ptr<EncodedMessage[]> messages;
  const int32_t capacity;
  // Messages made; only the last may hold a failure other than an unreadable
  // message, after which nothing is made.
  int32_t count = 0;
};

bool ReadAheadPays(const ReadAheadBatches& batches, int32_t remaining) {
  return batches.messages > 0 && remaining > 0 && remaining >= batches.fewest &&
         std::thread::hardware_concurrency() > 1;
}

EncodedMessages::EncodedMessages(qdb::TQDB& source, int32_t first, int32_t end,
                                 const AttachmentLookup* attachments, bool readAhead,
                                 const ReadAheadBatches& batches)
    : end_(end),
      sizes_(batches),
      maker_(std::make_unique<Maker>(source, attachments)),
      next_(first) {
  if (!readAhead || first >= end) return;
  const int32_t capacity = std::clamp(sizes_.messages, 1, end - first);
  const int32_t count = std::max(sizes_.count, 2);
  for (int32_t i = 0; i < count; ++i) {
    batches_.push_back(std::make_unique<Batch>(capacity));
    free_.push_back(batches_.back().get());
  }
  full_.reserve(batches_.size());
  wakeAt_ = std::max<size_t>(1, batches_.size() / 2);
  try {
    reader_ = std::thread([this, first] { ReadAhead(first); });
  } catch (const std::system_error&) {
    // Without a second thread the messages are made on this one.
    free_.clear();
    batches_.clear();
  }
}

EncodedMessages::~EncodedMessages() {
  Finish();
}

EncodedMessage& EncodedMessages::Next(MigrationUi& ui) {
  EncodedMessage* message = &message_;
  if (reader_.joinable()) {
    message = &NextMade();
  } else {
    maker_->Make(next_++, message_);
  }
  // The mailbox is made no more readable than the files it takes in.
  platform::NarrowNewFilePermissions(message->attachmentPermissions);
  // A file the message names twice is one file it lacks or found elsewhere,
  // and one taken from outside the source folder.
  std::unordered_set<std::string_view> told;
  std::unordered_set<std::string_view> toldOutside;
  for (const AttachmentNote& note : message->notes) {
    if (note.outside) {
      if (toldOutside.insert(note.written).second) {
        ui.AttachmentTakenFromOutside(note.written, note.used);
      }
      continue;
    }
    if (!told.insert(note.written).second) continue;
    if (note.used.empty()) {
      ui.AttachmentMissing(note.written);
    } else {
      ui.AttachmentFoundElsewhere(note.written, note.used);
    }
  }
  if (message->failure) std::rethrow_exception(message->failure);
  return *message;
}

EncodedMessage& EncodedMessages::NextMade() {
  if (current_ != nullptr) {
    if (cursor_ < current_->count) return current_->messages[cursor_++];
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      free_.push_back(current_);
      wake = free_.size() >= wakeAt_;
    }
    if (wake) freed_.notify_one();
    current_ = nullptr;
  }
  {
    std::unique_lock lock(mutex_);
    filled_.wait(lock, [this] { return !full_.empty(); });
    current_ = full_.front();
    full_.erase(full_.begin());
  }
  cursor_ = 0;
  return current_->messages[cursor_++];  // every batch holds a message
}

void EncodedMessages::ReadAhead(int32_t first) noexcept {
  int32_t index = first;
  while (index < end_) {
    Batch* batch = nullptr;
    {
      std::unique_lock lock(mutex_);
      freed_.wait(lock, [this] { return finishing_ || !free_.empty(); });
      if (finishing_) return;
      batch = free_.back();
      free_.pop_back();
    }
    batch->count = 0;
    int64_t bytes = 0;
    // A batch holds at least one message, however large.
    while (index < end_ && batch->count < batch->capacity &&
           (batch->count == 0 || bytes < sizes_.bytes)) {
      if (finishing_) return;
      EncodedMessage& message = batch->messages[batch->count++];
      if (message.payload.Size() > kKeptPayloadBytes) message.payload.Clear();
      maker_->Make(index++, message);
      bytes += message.payload.Size();
      // Nothing after a failure is made: the converting thread raises it
      // when it comes to that message. An unreadable message is that
      // message's own, and the conversion goes on after it.
      if (message.failure && !message.unreadable) index = end_;
    }
    bool wake = index >= end_;
    {
      const std::lock_guard lock(mutex_);
      full_.push_back(batch);
      wake = wake || full_.size() >= wakeAt_;
    }
    if (wake) filled_.notify_one();
  }
}

void EncodedMessages::Finish() noexcept {
  if (!reader_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  freed_.notify_all();
  reader_.join();
}

}  // namespace mail
