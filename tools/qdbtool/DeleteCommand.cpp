// qdbtool delete FILE KEY: removes an item.
#include "Command.h"

namespace qdbtool {
namespace {

class DeleteCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("delete", "remove an item");
    AddFileOptions(sub);
    sub->add_option("KEY", key_, "key of the item")->required();
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    Open(db, false);
    // Delete takes no argument, so the item must be selected first. For an unknown key, Find
    // raises EQDBBadKey while this argument is evaluated, and Run ends before Delete is reached.
    db.SetItemIndex(Find(db, key_));
    db.Delete();
    db.SetFileName("");
    return 0;
  }

 private:
  std::string key_;
};

}  // namespace

std::unique_ptr<Command> MakeDeleteCommand() {
  return std::make_unique<DeleteCommand>();
}

}  // namespace qdbtool
