#include "mail/DamagedMessage.h"

#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace mail {

void RaiseUnreadableMessage(std::string_view what, int32_t index, const std::string& key) {
  throw EUnreadableMessage(std::string(what) + " in message " +
                           std::to_string(static_cast<int64_t>(index) + 1) + " (key \"" + key +
                           "\")");
}

void DecodeMailboxMessage(cTR3Message& message, platform::Stream& stream, bool lists, int32_t index,
                          const std::string& key) {
  try {
    tr3m_Decode(message, stream, lists);
  } catch (const platform::Exception& error) {
    RaiseUnreadableMessage(error.what(), index, key);
  }
}

void ReadMailboxItem(qdb::TQDB& source, platform::MemoryStream& item, int32_t index) {
  try {
    source.GetItem(item);
  } catch (const qdb::EQDBError& error) {
    // The database says so of an item whose bytes it cannot give: damaged
    // compressed blocks, an entry that points outside the data.
    const std::string_view what = error.what();
    if (what == platform::FormatMessage(qdb::kMsgNotValid, source.FileName())) {
      RaiseUnreadableMessage(what, index, source.KeyAt(index));
    }
    throw;
  }
}

}  // namespace mail
