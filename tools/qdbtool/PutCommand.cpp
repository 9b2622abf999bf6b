// qdbtool put FILE KEY [--compress]: stores standard input as a new item,
// creating the file when it is missing.
#include <cstdio>

#include "Command.h"
#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"

namespace qdbtool {
namespace {

class PutCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("put", "store standard input as a new item");
    AddFileOptions(sub);
    sub->add_option("KEY", key_, "key of the new item")->required();
    sub->add_flag("--compress", compress_, "store the item compressed");
    return sub;
  }

  int Run() override {
    // list prints one item per line with tab-separated fields.
    if (platform::HoldsControlCharacter(key_)) {
      throw platform::Exception("A key must not hold control characters (tabs, line ends, ...)");
    }
    platform::MemoryStream item;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
      item.WriteBuffer(buffer, static_cast<int64_t>(got));
    }
    if (std::ferror(stdin)) throw platform::Exception("Cannot read standard input");
    qdb::TQDB db;
    db.SetCompression(compress_);
    Open(db, false, true);
    db.AddItem(item, key_);
    db.SetFileName("");
    return 0;
  }

 private:
  std::string key_;
  bool compress_ = false;
};

}  // namespace

std::unique_ptr<Command> MakePutCommand() {
  return std::make_unique<PutCommand>();
}

}  // namespace qdbtool
