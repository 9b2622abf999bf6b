// qdbtool compact FILE: rewrites the file without the bytes that deleted and
// replaced items left behind. The new file replaces the old one whole, as
// every write-back does; items, internal items and protection stay.
#include "Command.h"
#include "Output.h"

namespace qdbtool {
namespace {

class CompactCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub =
        app.add_subcommand("compact", "rewrite a database file without its unreferenced bytes");
    AddFileOptions(sub);
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    Open(db, false);
    const int64_t before = db.DataSize();
    db.Compact();
    const int64_t after = db.DataSize();
    db.SetFileName("");
    WriteOutText("Compacted " + FileName() + ": data section " + std::to_string(before) + " -> " +
                 std::to_string(after) + " bytes\n");
    FlushOut();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeCompactCommand() {
  return std::make_unique<CompactCommand>();
}

}  // namespace qdbtool
