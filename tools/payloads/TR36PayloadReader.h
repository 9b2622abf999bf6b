// Parses the payload of a Torvane 3.6 mailbox item back into the fields of a
// `mail::cMailMessage`, strictly, so that tests see every byte the encoder
// wrote. The program never reads 3.6 payloads.
//
// Plain functions; the result owns its record and attachment streams.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "mail/MailMessage.h"

namespace payloads {

// The payload breaks the 3.6 layout; the message says where.
class TR36FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TR36Payload {
  mail::cMailMessage message;
  std::string boundary;  // the boundary line, without its CR LF
};

// Reads block 1 (exactly 18 lines, each ended by CR LF, flags "0" or "1"),
// `Date`, `Extra`, `Size`, block 2 (a boundary line of the form
// "!TR36_xMailBoundary<n>_<n>", the leading lines, the boundary again, the
// trailing lines) and the attachments up to the end. Raises TR36FormatError
// for anything else, including bytes left over.
TR36Payload ReadTR36Payload(std::string_view payload);

}  // namespace payloads
