// qdbtool: lists, reads, adds, deletes, verifies and summarises the items of
// a database file. Errors are one line on standard error and exit code 1.
#include <iostream>

#include "Command.h"
#include "platform/Console.h"
#include "platform/TransientFiles.h"

int main(int argc, char** argv) {
  platform::UseBinaryStandardStreams();
  // Ctrl+C and a closed pipe end the program like any error: no working file stays.
  platform::EndCleanlyOnInterrupt();
  CLI::App app{"Inspect and edit database files"};
  app.allow_windows_style_options(false);  // "/path" is a file, never an option
  app.require_subcommand(1);
  std::vector<std::unique_ptr<qdbtool::Command>> commands;
  commands.push_back(qdbtool::MakeListCommand());
  commands.push_back(qdbtool::MakeGetCommand());
  commands.push_back(qdbtool::MakePutCommand());
  commands.push_back(qdbtool::MakeDeleteCommand());
  commands.push_back(qdbtool::MakeVerifyCommand());
  commands.push_back(qdbtool::MakeInfoCommand());
  std::vector<std::pair<CLI::App*, qdbtool::Command*>> bound;
  for (auto& command : commands) bound.emplace_back(command->Setup(app), command.get());
  app.footer(
      "Keys compare ignoring case: \"Inbox\" and \"INBOX\" are one key, unless the "
      "file was made to compare them case-sensitively.");
  // The first word that is not an option names the command: say so when it names none.
  if (argc > 1 && argv[1][0] != '-') {
    bool known = false;
    std::string names;
    for (const auto& [sub, command] : bound) {
      known = known || sub->get_name() == argv[1];
      names += (names.empty() ? "" : ", ") + sub->get_name();
    }
    if (!known) {
      std::cerr << "Unknown command '" << argv[1] << "'; the commands are " << names << '\n';
      return 2;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
  try {
    for (auto& [sub, command] : bound) {
      if (sub->parsed()) return command->Run();
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 2;
}
