#include "mail/DamagedMessage.h"

#include "platform/Exceptions.h"

namespace mail {

void DecodeMailboxMessage(cTR3Message& message, platform::Stream& stream, bool lists, int32_t index,
                          const std::string& key) {
  try {
    tr3m_Decode(message, stream, lists);
  } catch (const platform::Exception& error) {
    throw platform::Exception(std::string(error.what()) + " in message " +
                              std::to_string(static_cast<int64_t>(index) + 1) + " (key \"" + key +
                              "\")");
  }
}

}  // namespace mail
