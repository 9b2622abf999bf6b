// Writes the payload of a Torvane 3.5 mailbox item from the fields of a
// `mail::cTR3Message`: what the 3.5 program stored, for tests and for the
// sample generator. The program never writes 3.5 payloads.
//
// Plain functions; the result is a new byte string owned by the caller.
#pragma once

#include <optional>
#include <string>

#include "mail/TR3Message.h"

namespace payloads {

struct TR35PayloadOptions {
  // The separator line of block 2; when none is given, one is chosen that no
  // line of the three lists equals.
  std::optional<std::string> separator;
  // What ends every line of both blocks: "\r\n", "\n" or "\r".
  std::string lineEnd = "\r\n";
};

// Block 1 holds the twelve texts and the three flags ("1" or "0"); block 2
// the separator, the attachment files, the separator, the leading lines, the
// separator and the trailing lines. Raises std::invalid_argument for a text or
// line that holds CR, LF or NUL, or a list line equal to the separator, since
// such a message could not be read back as written.
std::string WriteTR35Payload(const mail::cTR3Message& message,
                             const TR35PayloadOptions& options = {});

}  // namespace payloads
