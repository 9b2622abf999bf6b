// qdbtool put FILE KEY [--compress] [--replace]: stores standard input as a
// new item, or in place of the item of that key with --replace, creating
// the file when it is missing; it says when it creates a file or replaces
// an item.
#include <cstdio>

#include "Command.h"
#include "Output.h"
#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace qdbtool {
namespace {

class PutCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand("put", "store standard input as an item");
    AddFileOptions(sub);
    sub->add_option("KEY", key_, "key of the new item")->required();
    sub->add_flag("--compress", compress_, "store the item compressed");
    sub->add_flag("--replace", replace_, "replace the item of that key if there is one");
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
    const bool creates = !platform::FileExists(FileName());
    qdb::TQDB db;
    db.SetCompression(compress_);
    Open(db, false, true);
    const int32_t existing = replace_ ? db.IndexOfKey(key_) : -1;
    try {
      if (existing >= 0) {
        db.SetItemIndex(existing);
        db.Delete();
      }
      db.AddItem(item, key_);
    } catch (...) {
      // The old item must not be lost with the new one.
      db.SetSaveOnClose(false);
      db.SetFileName("");
      throw;
    }
    db.SetFileName("");
    std::string said;
    if (creates) said += "Created the file " + FileName() + "\n";
    if (existing >= 0) said += "Replaced the item '" + key_ + "' in " + FileName() + "\n";
    WriteOutText(said);
    FlushOut();
    return 0;
  }

 private:
  std::string key_;
  bool compress_ = false;
  bool replace_ = false;
};

}  // namespace

std::unique_ptr<Command> MakePutCommand() {
  return std::make_unique<PutCommand>();
}

}  // namespace qdbtool
