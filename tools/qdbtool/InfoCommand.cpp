// qdbtool info FILE: item count, section sizes, the bytes no item refers
// to, protection, compressed items and the internal items. A protected file
// without its password shows only that it is protected.
#include "Command.h"
#include "Output.h"

namespace qdbtool {
namespace {

class InfoCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("info", "summarise a database file");
    AddFileOptions(sub);
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    try {
      Open(db, true);
    } catch (const EPasswordNeeded&) {
      // What can be told without the password.
      WriteOutText("protected\tyes\n");
      FlushOut();
      throw;
    }
    int32_t compressed = 0;
    for (int32_t i = 0; i < db.Count(); ++i) {
      if ((db.EntryAt(i).Flags & qdb::TIndex::kCompressed) != 0) ++compressed;
    }
    std::string out = "items\t" + std::to_string(db.Count()) + '\n' + "data bytes\t" +
                      std::to_string(db.DataSize()) + '\n' + "unreferenced bytes\t" +
                      std::to_string(db.UnreferencedBytes()) + '\n' + "index bytes\t" +
                      std::to_string(db.IndexSize()) + '\n' + "protected\t" +
                      (db.IsProtected() ? "yes" : "no") + '\n' + "compressed items\t" +
                      std::to_string(compressed) + '\n' + "internal items\t" +
                      std::to_string(db.InternalCount()) + '\n';
    for (int32_t i = 0; i < db.InternalCount(); ++i) {
      const qdb::TIndex entry = db.InternalEntryAt(i);
      out += "internal\t" + KeyText(db.InternalKeyAt(i)) + '\t' + std::to_string(entry.StoredSize) +
             '\n';
    }
    WriteOutText(out);
    FlushOut();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() {
  return std::make_unique<InfoCommand>();
}

}  // namespace qdbtool
