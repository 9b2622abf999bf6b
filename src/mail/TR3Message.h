// The record of one Torvane 3.5 message, as read from an item of a ".trm"
// mailbox, and the decoder of that item's payload.
//
// A `cTR3Message` is a plain value that owns its texts and lists; the mailbox
// conversion reuses one for every message of a mailbox. The decoder reads
// only the bytes of the stream it is given and never writes a 3.5 payload.
// Not safe to share between threads while decoding.
#pragma once

#include <string>

#include "mail/MessageLines.h"
#include "platform/DateTime.h"
#include "platform/StringList.h"

namespace platform {
class Stream;
}

namespace mail {

struct cTR3Message {
  std::string Text1;
  std::string Text2;
  std::string Text3;
  std::string Text4;
  std::string Text5;
  std::string Text6;
  std::string Text7;
  std::string Text8;
  std::string Text9;
  std::string Text10;
  std::string ContentType;
  std::string Text12;
  platform::TDateTime Date = 0;
  bool Flag1 = false;
  bool Flag2 = false;
  bool HasAttachments = false;
  MessageLines TrailingLines;
  MessageLines LeadingLines;
  // Paths of the message's attachment files as the 3.5 program wrote them.
  platform::StringList AttachmentFiles;
};

// Start values: empty texts, `ContentType` "Text/Plain", `Date` now, flags
// clear, the three lists empty.
void tr3m_Reset(cTR3Message& message);

// Reads one payload from the stream's position up to the stream's end, which
// must be the end of the item. With `lists` clear, reading stops after `Date`
// and the three lists stay empty.
//
// Raises platform::EStringListError "List index out of bounds (%d)" for the
// first line the item lacks: a block 1 of fewer than 15 lines, an item that
// ends inside block 1 or inside `Date` (the number is then the count of lines
// that block 1 did deliver), or, with `lists` set, a block 2 without a line (0).
void tr3m_Decode(cTR3Message& message, platform::Stream& stream, bool lists);

// Releases what the lists hold; the record can be decoded into again.
void tr3m_Dispose(cTR3Message& message) noexcept;

}  // namespace mail
