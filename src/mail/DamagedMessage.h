// A 3.5 message of a mailbox that does not decode is told by its place: the
// decoder's own text, then which message of the mailbox and its key, so the
// user can find it.
#pragma once

#include <cstdint>
#include <string>

#include "mail/TR3Message.h"

namespace platform {
class Stream;
}

namespace mail {

// tr3m_Decode of message `index` (from 0) of a mailbox, stored under `key`. A
// message that does not decode raises platform::Exception with the decoder's
// text followed by " in message N (key "K")", N counted from 1; `message`
// must then be disposed as after any failed decode.
void DecodeMailboxMessage(cTR3Message& message, platform::Stream& stream, bool lists, int32_t index,
                          const std::string& key);

}  // namespace mail
