// qdbtool list FILE: one line per ordinary item in position order:
// position, key and the size of the item's data, separated by tabs.
#include <cstdio>
#include <string>

#include "Command.h"
#include "platform/Console.h"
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
    bool written = true;
    for (int32_t i = 0; i < db.Count() && written; ++i) {
      db.SetItemIndex(i);
      item.Clear();
      db.GetItem(item);
      // A closed pipe ends the list and is reported below.
      written = platform::WriteTerminalText(stdout, std::to_string(i) + '\t' + db.KeyAt(i) + '\t' +
                                                        std::to_string(item.Size()) + '\n');
    }
    if (!written || std::fflush(stdout) != 0)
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
