// qdbtool info FILE: item count, section sizes, protection, compressed
// items and the internal items.
#include <iostream>

#include "Command.h"
#include "platform/Exceptions.h"
#include "platform/OsErrors.h"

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
    Open(db, true);
    int32_t compressed = 0;
    for (int32_t i = 0; i < db.Count(); ++i) {
      if ((db.EntryAt(i).Flags & qdb::TIndex::kCompressed) != 0) ++compressed;
    }
    std::cout << "items\t" << db.Count() << '\n'
              << "data bytes\t" << db.DataSize() << '\n'
              << "index bytes\t" << db.IndexSize() << '\n'
              << "protected\t" << (db.IsProtected() ? "yes" : "no") << '\n'
              << "compressed items\t" << compressed << '\n'
              << "internal items\t" << db.InternalCount() << '\n';
    for (int32_t i = 0; i < db.InternalCount(); ++i) {
      const qdb::TIndex entry = db.InternalEntryAt(i);
      std::cout << "internal\t" << KeyText(db.InternalKeyAt(i)) << '\t' << entry.StoredSize << '\n';
    }
    if (!std::cout.flush())
      throw platform::Exception(
          platform::WithOsReason("Cannot write to standard output", platform::LastOsError()));
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() {
  return std::make_unique<InfoCommand>();
}

}  // namespace qdbtool
