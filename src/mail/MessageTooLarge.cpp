/*
 * Holds the wording of the two size errors; the number in both texts repeats kMaxPayloadField and
 * must change with it.
 */
#include "mail/MessageTooLarge.h"

namespace mail {

EMessageTooLarge EMessageTooLarge::Attachment(const std::string& path) {
  return EMessageTooLarge(platform::FormatMessage(
      "Attachment file %s is larger than a message can hold (2147483647 bytes)", path));
}

EMessageTooLarge EMessageTooLarge::Payload() {
  return EMessageTooLarge("Message is larger than a mailbox item can hold (2147483647 bytes)");
}

}  // namespace mail
