// qdbtool get FILE KEY: writes the item's bytes to standard output.
#include "Command.h"
#include "ItemSinks.h"
#include "Output.h"

namespace qdbtool {
namespace {

class GetCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("get", "write an item's bytes to standard output");
    AddFileOptions(sub);
    sub->add_option("KEY", key_, "key of the item")->required();
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    Open(db, true);
    db.SetItemIndex(Find(db, key_));
    OutputSink out;
    db.ReadItemInto(out);
    FlushOut();
    return 0;
  }

 private:
  std::string key_;
};

}  // namespace

std::unique_ptr<Command> MakeGetCommand() {
  return std::make_unique<GetCommand>();
}

}  // namespace qdbtool
