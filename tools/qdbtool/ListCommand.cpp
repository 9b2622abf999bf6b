// qdbtool list FILE: one line per ordinary item in position order:
// position, key and the size of the item's data, separated by tabs.
#include "Command.h"
#include "ItemSinks.h"
#include "Output.h"

namespace qdbtool {
namespace {

class ListCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("list", "list the items: position, key, size");
    AddFileOptions(sub);
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    Open(db, true);
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      CountingSink item;
      db.ReadItemInto(item);
      WriteOutText(std::to_string(i) + '\t' + KeyText(db.KeyAt(i)) + '\t' +
                   std::to_string(item.Size()) + '\n');
    }
    FlushOut();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() {
  return std::make_unique<ListCommand>();
}

}  // namespace qdbtool
