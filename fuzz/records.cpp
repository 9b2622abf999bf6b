// Decodes arbitrary bytes as a 3.5 mailbox item and, when that succeeds,
// maps and encodes the message as the mailbox conversion does. Attachment
// paths are dropped before mapping, so the fuzzer never opens files.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "mail/MailMessage.h"
#include "mail/MapMessage.h"
#include "mail/TR3Message.h"
#include "platform/MemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::MemoryStream item;
  item.WriteBuffer(data, static_cast<int64_t>(size));
  item.SetPosition(0);
  mail::cTR3Message source;
  mail::cMailMessage target;
  try {
    mail::tr3m_Decode(source, item, true);
    source.AttachmentFiles.Clear();
    mail::MapMessage(source, target);
    platform::MemoryStream payload;
    mail::mm_Encode(target, payload, [] { return 12345u; });
  } catch (const std::exception&) {
    // A clear error is the expected answer to a damaged item.
  }
  mail::tr3m_Dispose(source);
  mail::mm_Dispose(target);
  return 0;
}
