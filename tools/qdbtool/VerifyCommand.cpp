// qdbtool verify FILE: one line and exit 0 for a sound file; otherwise the
// first fault found: keys out of order or not unique, an entry outside the
// data section, an item that cannot be read, a compressed item that does not
// expand. A key that put would refuse (one holding control characters) is
// warned of on standard error: the format allows it, so the file does not fail.
#include <cstdio>

#include "Command.h"
#include "Inspection.h"
#include "Output.h"
#include "platform/Console.h"
#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"

namespace qdbtool {
namespace {

class VerifyCommand : public Command {
 public:
  CLI::App* Setup(CLI::App& app) override {
    CLI::App* sub = app.add_subcommand(
        "verify", "check that a database file is sound; stops at the first fault");
    AddFileOptions(sub);
    return sub;
  }

  int Run() override {
    qdb::TQDB db;
    // Opening reports a damaged index and keys that are not unique.
    Open(db, true);
    std::string first;
    InspectItems(db, FileName(), [&first](const std::string& fault) {
      first = fault;
      return false;
    });
    if (!first.empty()) throw platform::Exception(first);
    for (int32_t i = 0; i < db.Count(); ++i) {
      if (platform::HoldsControlCharacter(db.KeyAt(i))) {
        platform::WriteTerminalText(stderr, "Warning: the key '" + KeyText(db.KeyAt(i)) +
                                                "' holds control characters, which put refuses\n");
      }
    }
    WriteOutText(FileName() + ": sound\n");
    FlushOut();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand() {
  return std::make_unique<VerifyCommand>();
}

}  // namespace qdbtool
