// The messages of an open 3.5 mailbox made ready for its 3.6 mailbox, one
// after the other: each fetched, decoded, mapped (its attachment files
// loaded) and encoded into the payload of a 3.6 item, either on the
// converting thread itself or on a reader thread that works ahead of it.
//
// Reading ahead, the reader thread fills a batch of payloads while the
// converting thread writes the batch before. A batch changes hands whole,
// under one lock, so the threads meet once per batch instead of once per
// message, and a few batches circulate, so the messages made ahead, and the
// memory they take, stay bounded. The records a message is decoded into and
// mapped through stay with the thread that makes the payloads; only the
// payload bytes move to the other thread.
//
// Only the converting thread calls the class. While a reader thread runs it
// is the only user of the source database: the caller uses the database
// again only after Finish() (or the destructor, which calls it).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ContentHash.h"
#include "platform/MemoryStream.h"

namespace qdb {
class TQDB;
}

namespace mail {

class AttachmentLookup;
class MigrationUi;

// What making a message found for the user: an attachment file that is
// missing (`used` empty), found elsewhere than written, or (`outside`) taken
// from outside the source folder.
struct AttachmentNote {
  std::string written;
  std::string used;
  bool outside = false;
};

// One message made ready.
struct EncodedMessage {
  platform::MemoryStream payload;  // the 3.6 item
  // Of the payload, made with it (on the reader thread when reading ahead),
  // for the check of the mailbox after writing (WrittenMessages).
  platform::ContentHash hash;
  bool unread = false;
  std::vector<AttachmentNote> notes;
  // The read, write and run bits that all its attachment files allow.
  unsigned attachmentPermissions = 0777;
  // What making the message raised; the payload is then empty.
  std::exception_ptr failure;
  // The failure is EUnreadableMessage: the message's own bytes are damaged.
  bool unreadable = false;
};

// How messages are made ahead: in batches of at most `messages` messages, a
// batch also ending once its payloads hold `bytes` bytes; `count` batches
// circulate between the two threads. Fewer than `fewest` messages are made
// on the converting thread, where they cost less than starting a thread.
struct ReadAheadBatches {
  int32_t messages = 128;
  int64_t bytes = 1 << 20;
  int32_t count = 3;
  int32_t fewest = 512;
};

// Whether a reader thread pays for `remaining` messages: only with a
// second processor, and for at least `fewest` messages.
bool ReadAheadPays(const ReadAheadBatches& batches, int32_t remaining);

class EncodedMessages {
 public:
  // Messages `first` to `end` - 1 of `source`, which stays open while this
  // lives; their attachment files are looked for through `attachments` when
  // given, else as written. With `readAhead`, a reader thread starts at once.
  EncodedMessages(qdb::TQDB& source, int32_t first, int32_t end,
                  const AttachmentLookup* attachments, bool readAhead,
                  const ReadAheadBatches& batches = {});
  ~EncodedMessages();
  EncodedMessages(const EncodedMessages&) = delete;
  EncodedMessages& operator=(const EncodedMessages&) = delete;

  // The next message: at most `end` - `first` calls. Tells `ui` first what
  // making it found, in the order found, then raises what making it raised;
  // after an EUnreadableMessage the next call gives the message after it.
  // The message stays valid until the next call or Finish().
  EncodedMessage& Next(MigrationUi& ui);

  // Stops reading ahead: when it returns no other thread uses the source.
  void Finish() noexcept;

 private:
  class Maker;
  struct Batch;

  EncodedMessage& NextMade();
  void ReadAhead(int32_t first) noexcept;

  const int32_t end_;
  const ReadAheadBatches sizes_;
  std::unique_ptr<Maker> maker_;  // used by one thread: the reader's while there is one

  // Made on this thread.
  int32_t next_;
  EncodedMessage message_;

  // Made ahead. `free_`, `full_` and `finishing_` are shared, under `mutex_`.
  std::vector<std::unique_ptr<Batch>> batches_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::condition_variable filled_;
  std::vector<Batch*> free_;
  std::vector<Batch*> full_;  // in the order made
  // A thread waiting for batches is woken once this many wait for it, so
  // that it has a run of them to work through before it waits again.
  size_t wakeAt_ = 1;
  std::atomic<bool> finishing_ = false;
  Batch* current_ = nullptr;  // the batch this thread takes messages from
  int32_t cursor_ = 0;
  std::thread reader_;
};

}  // namespace mail
