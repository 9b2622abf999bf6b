// qdbtool list FILE: one line per ordinary item in position order:
// position, key and the size of the item's data, separated by tabs.
#include <iostream>

#include "Command.h"
#include "platform/Exceptions.h"
#include "platform/OsErrors.h"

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
    platform::MemoryStream item;
    for (int32_t i = 0; i < db.Count(); ++i) {
      db.SetItemIndex(i);
      item.Clear();
      db.GetItem(item);
      std::cout << i << '\t' << KeyText(db.KeyAt(i)) << '\t' << item.Size() << '\n';
      if (!std::cout) break;  // a closed pipe: reported below
    }
    if (!std::cout.flush())
      throw platform::Exception(
          platform::WithOsReason("Cannot write to standard output", platform::LastOsError()));
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() {
  return std::make_unique<ListCommand>();
}

}  // namespace qdbtool
