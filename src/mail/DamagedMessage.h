// A 3.5 message of a mailbox that does not decode is told by its place: the
// decoder's own text, then which message of the mailbox and its key, so the
// user can find it. Such a message is the message's own damage: the
// conversion reports it and goes on with the next message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mail/TR3Message.h"
#include "platform/Exceptions.h"

namespace platform {
class MemoryStream;
class Stream;
}  // namespace platform

namespace qdb {
class TQDB;
}

namespace mail {

// A message whose stored bytes cannot be read as a 3.5 message: its item
// does not decode, its compressed bytes are damaged or lie outside the data.
class EUnreadableMessage : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Raises EUnreadableMessage with `what` followed by " in message N (key "K")",
// N counted from 1 for message `index`.
[[noreturn]] void RaiseUnreadableMessage(std::string_view what, int32_t index,
                                         const std::string& key);

// tr3m_Decode of message `index` (from 0) of a mailbox, stored under `key`. A
// message that does not decode raises EUnreadableMessage (RaiseUnreadableMessage
// with the decoder's text); `message` must then be disposed as after any
// failed decode.
void DecodeMailboxMessage(cTR3Message& message, platform::Stream& stream, bool lists, int32_t index,
                          const std::string& key);

// GetItem of the current item of `source`, message `index`: an item whose
// bytes are damaged raises EUnreadableMessage; other failures pass as they are.
void ReadMailboxItem(qdb::TQDB& source, platform::MemoryStream& item, int32_t index);

}  // namespace mail
