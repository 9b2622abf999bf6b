// qdbtool verify FILE: exit 0 for a sound file; otherwise the first fault
// found: an entry outside the data section, a compressed item that does not
// expand, keys out of order or not unique. A key that put would refuse (one
// holding control characters) is warned of on standard error: the format
// allows it, so the file does not fail.
#include <iostream>

#include "Command.h"
#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"

namespace qdbtool {
namespace {

class VerifyCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("verify", "check that a database file is sound");
    AddFileOptions(sub);
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    // Opening reports a damaged index and keys that are not unique.
    Open(db, true);
    if (db.KeysResorted()) {
      throw platform::Exception("The keys of " + file_ + " are not in order");
    }
    for (int32_t i = 0; i < db.InternalCount(); ++i) {
      const qdb::TIndex entry = db.InternalEntryAt(i);
      if (!Inside(entry, db.DataSize())) {
        throw platform::Exception("The internal item '" + db.InternalKeyAt(i) +
                                  "' lies outside the data section");
      }
    }
    db.SetCacheSize(0);
    platform::MemoryStream item;
    for (int32_t i = 0; i < db.Count(); ++i) {
      if (!Inside(db.EntryAt(i), db.DataSize())) {
        throw platform::Exception("The item '" + db.KeyAt(i) + "' lies outside the data section");
      }
      if (platform::HoldsControlCharacter(db.KeyAt(i))) {
        std::cerr << "Warning: the key '" << KeyText(db.KeyAt(i))
                  << "' holds control characters, which put refuses\n";
      }
      db.SetItemIndex(i);
      item.Clear();
      try {
        db.GetItem(item);
      } catch (const std::exception& e) {
        throw platform::Exception("The item '" + db.KeyAt(i) + "' cannot be read: " + e.what());
      }
    }
    return 0;
  }

 private:
  static bool Inside(const qdb::TIndex& entry, int64_t dataSize) {
    return entry.Offset >= 0 && entry.StoredSize >= 0 &&
           static_cast<int64_t>(entry.Offset) + entry.StoredSize <= dataSize;
  }
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand() {
  return std::make_unique<VerifyCommand>();
}

}  // namespace qdbtool
