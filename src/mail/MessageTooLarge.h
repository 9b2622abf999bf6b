// The error raised when a message or one of its attachments is too large for
// the 32-bit length fields of a 3.6 payload and of a mailbox item.
//
// Raised instead of writing a wrapped length; the mailbox conversion reports
// it like any other error of a mailbox.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace mail {

// The largest payload, attachment or `Size` that the 32-bit fields can hold.
inline constexpr int64_t kMaxPayloadField = INT32_MAX;

class EMessageTooLarge : public platform::Exception {
 public:
  using platform::Exception::Exception;

  // "Attachment file %s is larger than a message can hold (2147483647 bytes)"
  static EMessageTooLarge Attachment(const std::string& path);
  // "Message is larger than a mailbox item can hold (2147483647 bytes)"
  static EMessageTooLarge Payload();
};

}  // namespace mail
