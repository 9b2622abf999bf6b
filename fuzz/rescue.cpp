// Rescues arbitrary bytes as a damaged mailbox file and reads every item it
// gives: the rescue's scan of hostile bytes must end, without a crash, a
// read outside a buffer or memory that grows with what blocks expand to.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OwnFolder.h"
#include "mail/TR3StoredForm.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/OsFile.h"
#include "qdb/QDBErrors.h"
#include "qdb/QDBRescue.h"

namespace {

const std::string& Folder() {
  return fuzz::OwnFolder("fuzz_rescue");
}

// Every item of the rescue is read; what it gives must fit what it said.
void RescueAndRead(const std::string& path, const qdb::TItemForm* form) {
  qdb::TRescueOptions options;
  options.Form = form;
  options.Password = "fuzz";
  try {
    qdb::TRescue rescue(path, options);
    for (const auto* items : {&rescue.Items(), &rescue.InternalItems()}) {
      for (const auto& item : *items) {
        platform::MemoryStream bytes;
        if (rescue.ReadItem(item, bytes) != bytes.Size()) __builtin_trap();
      }
    }
  } catch (const qdb::EQDBError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/input.trm";
  {
    platform::OsFile file;
    if (file.Open(path, platform::OpenMode::CreateTruncate) != 0) return 0;
    if (file.Write(data, size) != static_cast<int64_t>(size)) return 0;
  }
  static const mail::TR3StoredForm form;
  RescueAndRead(path, &form);
  RescueAndRead(path, nullptr);
  return 0;
}
