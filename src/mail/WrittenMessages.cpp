#include "mail/WrittenMessages.h"

#include "platform/Exceptions.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"

namespace mail {

namespace {

[[noreturn]] void Differs(const std::string& destPath, const std::string& what) {
  throw platform::Exception(
      platform::FormatMessage("The mailbox written for %s was read back and ", destPath) + what +
      "; the mailbox is kept as it was before this run");
}

}  // namespace

void WrittenMessages::Check(platform::Env& env, const std::string& newFile,
                            const std::string& destPath, const qdb::TPassword& password,
                            int32_t items) const {
  qdb::TQDB reader(env);
  reader.SetCacheSize(0);
  reader.SetReadOnly(true);
  // Its writer holds the new file locked until it is in place.
  reader.SetUnlockedRead(true);
  reader.SetAddsDefaultExtension(false);
  reader.OnDemandPassword = [&password](qdb::TQDB&, qdb::TPassword& answer) { answer = password; };
  reader.SetFileName(newFile);
  struct Closing {
    qdb::TQDB& reader;
    ~Closing() {
      try {
        reader.SetFileName("");
      } catch (...) {
        // Read-only: nothing is written back.
      }
    }
  } closing{reader};
  if (reader.Count() != items) {
    Differs(destPath, "holds " + std::to_string(reader.Count()) + " messages instead of " +
                          std::to_string(items));
  }
  platform::MemoryStream item;
  for (const auto& [key, hash] : written_) {
    const int32_t index = reader.IndexOfKey(key);
    if (index < 0) Differs(destPath, "lacks the message written under the key \"" + key + "\"");
    item.SetSize(0);
    reader.SetItemIndex(index);
    reader.GetItem(item);
    if (!(platform::HashContent(item.View()) == hash)) {
      Differs(destPath, "the message written under the key \"" + key + "\" differs from it");
    }
  }
}

}  // namespace mail
