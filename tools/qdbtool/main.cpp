// qdbtool: lists, reads, adds, deletes, verifies, checks, dumps, loads,
// compacts, salvages and summarises the items of a database file. Exit status 0 when
// done, 1 for a bad or missing file or item (one line on standard error), 2
// for a usage error; a reader that closes standard output early ends it
// quietly with 0.
#include <iostream>
#include <string>

#include "Command.h"
#include "Output.h"
#include "platform/Console.h"
#include "platform/SystemText.h"
#include "platform/writeback/TransientFiles.h"

int main(int argc, char** argv) {
  platform::UseBinaryStandardStreams();
  // Ctrl+C and a closed pipe end the program with no working file left.
  platform::EndCleanlyOnInterrupt();
  CLI::App app{"Inspect and edit database files"};
  app.allow_windows_style_options(false);  // "/path" is a file, never an option
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("qdbtool ") + VI36_VERSION);
  std::vector<std::unique_ptr<qdbtool::Command>> commands;
  commands.push_back(qdbtool::MakeListCommand());
  commands.push_back(qdbtool::MakeGetCommand());
  commands.push_back(qdbtool::MakePutCommand());
  commands.push_back(qdbtool::MakeDeleteCommand());
  commands.push_back(qdbtool::MakeVerifyCommand());
  commands.push_back(qdbtool::MakeInfoCommand());
  commands.push_back(qdbtool::MakeCheckCommand());
  commands.push_back(qdbtool::MakeDumpCommand());
  commands.push_back(qdbtool::MakeLoadCommand());
  commands.push_back(qdbtool::MakeCompactCommand());
  commands.push_back(qdbtool::MakeSalvageCommand());
  std::vector<std::pair<CLI::App*, qdbtool::Command*>> bound;
  for (auto& command : commands) bound.emplace_back(command->Setup(app), command.get());
  app.footer(
      "Keys compare ignoring case: \"Inbox\" and \"INBOX\" are one key, unless the "
      "file was made to compare them case-sensitively. A FILE without extension is "
      "opened as it is when it exists, else as FILE.QDB. " +
      std::string(qdbtool::kExitStatusText));
  try {
    platform::ProgramArguments arguments(argc, argv);
    // The first word that is not an option names the command: say so when it names none.
    if (arguments.Argc() > 1 && arguments.Argv()[1][0] != '-') {
      const std::string word = arguments.Argv()[1];
      bool known = false;
      std::string names;
      for (const auto& [sub, command] : bound) {
        known = known || sub->get_name() == word;
        names += (names.empty() ? "" : ", ") + sub->get_name();
      }
      if (!known) {
        platform::WriteTerminalText(
            stderr, "Unknown command '" + word + "'; the commands are " + names + "\n");
        return 2;
      }
    }
    app.parse(arguments.Argc(), arguments.Argv());
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    platform::WriteTerminalText(stderr, e.what() + std::string("\n"));
    return 2;
  }
  try {
    for (auto& [sub, command] : bound) {
      if (sub->parsed()) return command->Run();
    }
  } catch (const qdbtool::EOutputClosed&) {
    return 0;  // as `head` users expect: the reader has all it wanted
  } catch (const std::exception& e) {
    platform::WriteTerminalText(stderr, e.what() + std::string("\n"));
    return 1;
  }
  return 2;
}
