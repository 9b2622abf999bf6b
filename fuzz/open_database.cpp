// Opens arbitrary bytes as a database file and fetches every item: damaged
// files must end in a database error, never in a crash, a hang or a read
// outside a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OwnFolder.h"
#include "platform/Env.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "platform/OsFile.h"
#include "qdb/QDB.h"
#include "qdb/QDBErrors.h"

namespace {

const std::string& Folder() {
  return fuzz::OwnFolder("fuzz_open_database");
}

// The system's Env, its working files kept in the fuzzer's folder.
platform::Env& FuzzEnv() {
  struct InFolder : platform::Env {
    InFolder() { SetTempDirectory(Folder()); }
  };
  static InFolder env;
  return env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/input.qdb";
  {
    platform::OsFile file;
    if (file.Open(path, platform::OpenMode::CreateTruncate) != 0) return 0;
    if (file.Write(data, size) != static_cast<int64_t>(size)) return 0;
  }
  qdb::TQDB db(FuzzEnv());
  db.SetReadOnly(true);
  db.OnDemandPassword = [](qdb::TQDB&, qdb::TPassword& password) { password = "fuzz"; };
  try {
    db.SetFileName(path);
    platform::MemoryStream item;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      item.Clear();
      try {
        db.GetItem(item);
      } catch (const qdb::EQDBError&) {
      }
    }
    for (int32_t i = 0; i < db.InternalCount(); ++i) db.InternalItemExists(db.InternalKeyAt(i));
    db.SetFileName("");
  } catch (const qdb::EQDBError&) {
  }
  return 0;
}
