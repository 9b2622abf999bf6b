// qdbtool check FILE: what verify looks for, through every item: each fault
// one line on standard error naming the item, exit 1 when there was any;
// one line on standard output for a sound file.
#include <cstdio>

#include "Command.h"
#include "Inspection.h"
#include "Output.h"
#include "platform/Console.h"

namespace qdbtool {
namespace {

class CheckCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "check", "read and expand every item; name each bad one (exit 1 if any)");
    AddFileOptions(sub);
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    Open(db, true);
    const std::string name = FileName();
    const int64_t faults = InspectItems(db, name, [](const std::string& fault) {
      platform::WriteTerminalText(stderr, fault + "\n");
      return true;
    });
    const std::string counts = std::to_string(db.Count()) + " items, " +
                               std::to_string(db.InternalCount()) + " internal items";
    if (faults != 0) {
      platform::WriteTerminalText(stderr, name + ": " + std::to_string(faults) +
                                              (faults == 1 ? " fault" : " faults") + " in " +
                                              counts + "\n");
      return 1;
    }
    WriteOutText(name + ": sound, " + counts + "\n");
    FlushOut();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeCheckCommand() {
  return std::make_unique<CheckCommand>();
}

}  // namespace qdbtool
