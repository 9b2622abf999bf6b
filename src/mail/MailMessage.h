// The record of one Torvane 3.6 message with its attachments, and the
// encoder that turns it into the payload of a ".kmx" mailbox item.
//
// A `cMailMessage` is a plain value that owns its texts, lists and every
// attachment stream; the mailbox conversion reuses one for every message of
// a mailbox. The program only writes 3.6 payloads, it never reads one. Not
// safe to share between threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mail/MessageLines.h"
#include "platform/DateTime.h"
#include "platform/Env.h"
#include "platform/MemoryStream.h"

namespace mail {

struct cMailAttachment {
  std::string Name;  // a file name without folder
  std::unique_ptr<platform::MemoryStream> Data;
};

struct cMailMessage {
  std::string Text1;
  std::string Text2;
  std::string Text3;
  std::string Text4;
  std::string Text5;
  std::string Text6;
  std::string Text7;
  std::string Text8;
  std::string Text9;
  std::string Text18;
  std::string Text10;
  std::string Text17;
  // Bytes of the two text lists (each line with CR LF) and of the attachments.
  int32_t Size = 0;
  int32_t Extra = 0;
  platform::TDateTime Date = 0;
  bool Flag5 = false;
  bool Flag4 = false;
  bool Flag3 = false;
  bool Flag1 = false;
  bool Flag2 = false;
  bool HasAttachments = false;
  MessageLines TrailingLines;
  MessageLines LeadingLines;
  std::vector<cMailAttachment> Attachments;
};

// The clock behind boundary lines: milliseconds since midnight UTC. Tests
// pass a fixed one to get byte-exact payloads; an empty one is the system clock.
using BoundaryClock = std::function<uint32_t()>;

// Start values: empty texts, `Size` and `Extra` 0, flags clear, `Date` now,
// no lines and no attachments.
void mm_Reset(cMailMessage& message);

// Appends an attachment; the record takes over the stream. Sets `HasAttachments`.
void mm_AddAttachment(cMailMessage& message, const std::string& name,
                      std::unique_ptr<platform::MemoryStream> data);

// Loads the whole file and adds it under the path's name (what follows its
// last "/", "\" or ":"). Raises platform::EFOpenError "Cannot open file %s"
// when the file cannot be opened, EMessageTooLarge when it is larger than an
// attachment can be (checked before anything is loaded).
void mm_AddAttachmentFile(cMailMessage& message, const std::string& path,
                          platform::Env& env = platform::Env::Default());
// The same for a file that may be missing: false, with nothing added, when
// no regular file is found under the path (a folder, a FIFO or a device is
// not one, and is never waited on); found files are opened and checked once.
bool mm_AddAttachmentFileIfFound(cMailMessage& message, const std::string& path,
                                 platform::Env& env = platform::Env::Default());

// The attachment's stream, positioned at 0; the record keeps it. Raises
// platform::EStringListError for an index that is out of range.
platform::MemoryStream& mm_GetAttachmentStream(cMailMessage& message, int index);

// Removes the attachment and returns (and stores in `HasAttachments`) whether
// any remain. Raises platform::EStringListError for an index out of range.
bool mm_DeleteAttachment(cMailMessage& message, int index);

// Releases all attachments and lines; the record can be reset and used again.
void mm_Dispose(cMailMessage& message) noexcept;

// "!TR36_xMailBoundary" followed by the clock's reading, "_" and the reading again.
std::string mm_NewBoundary(const BoundaryClock& clock = {});

// "1" or "0".
const char* mm_FlagText(bool flag);

// Replaces the contents of `payload` with the message's payload, with a new
// boundary, and leaves the position at its end; the record is not changed.
// Raises EMessageTooLarge when the payload would not fit its 32-bit length
// fields. On any failure `payload` is left empty, never holding part of a message.
void mm_Encode(const cMailMessage& message, platform::MemoryStream& payload,
               const BoundaryClock& clock = {});

}  // namespace mail
