// qdbtool get FILE KEY: writes the item's bytes to standard output.
#include <cstdio>

#include "Command.h"
#include "platform/Exceptions.h"
#include "platform/OsErrors.h"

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
    // The whole item is gathered in memory first, so a failure in GetItem leaves standard output
    // without a partial item.
    platform::MemoryStream item;
    db.GetItem(item);
    const auto size = static_cast<size_t>(item.Size());
    // stdout is buffered, so a write error may surface only at the flush; checking fwrite alone
    // could report success for lost bytes. An empty item passes: fwrite returns 0, which equals
    // size.
    if (std::fwrite(item.Data(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
      throw platform::Exception(
          platform::WithOsReason("Cannot write to standard output", platform::LastOsError()));
    }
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
