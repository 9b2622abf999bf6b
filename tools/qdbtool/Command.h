// The commands of qdbtool. Each command is one class that declares its
// arguments on its own subcommand and runs against one database file; the
// database work itself is TQDB's. Errors leave Run as exceptions, which the
// program prints as one line.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "qdb/QDB.h"

namespace qdbtool {

// A protected file was opened without --password-file.
class EPasswordNeeded : public std::runtime_error {
 public:
  explicit EPasswordNeeded(const std::string& file)
      : std::runtime_error("The file " + file + " is protected: give --password-file") {}
};

// Said at the end of every command's --help.
inline constexpr const char* kExitStatusText =
    "Exit status: 0 done (the file is sound), 1 a bad or missing file or item, 2 usage.";

class Command {
 public:
  virtual ~Command() = default;
  // Declares the subcommand and its arguments on `app`.
  virtual CLI::App* Setup(CLI::App& app) = 0;
  // Runs the command; the exit code.
  virtual int Run() = 0;

 protected:
  // Opens `file`, answering a password request from `passwordFile` when one
  // is named; without one a protected file is refused with a message that
  // says so. A missing file is refused ("Could not find the file ...")
  // unless `mayCreate` is set; then the database creates it empty.
  void Open(qdb::TQDB& db, bool readOnly, bool mayCreate = false);
  // The file FILE names: as given when it exists, else with ".QDB" when it
  // has no extension, as the database names a file it creates.
  std::string FileName() const;
  // The first line of the password file.
  qdb::TPassword ReadPasswordFile() const;
  // Adds the FILE argument and --password-file to a subcommand.
  void AddFileOptions(CLI::App* sub);
  // The position of `key`, or EQDBBadKey.
  static int32_t Find(qdb::TQDB& db, const std::string& key);
  // A key as printed: every control character escaped, the tabs and line
  // ends of the output's fields and lines included.
  static std::string KeyText(const std::string& key);

  std::string file_;
  std::string passwordFile_;
};

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeGetCommand();
std::unique_ptr<Command> MakePutCommand();
std::unique_ptr<Command> MakeDeleteCommand();
std::unique_ptr<Command> MakeVerifyCommand();
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeDumpCommand();
std::unique_ptr<Command> MakeLoadCommand();
std::unique_ptr<Command> MakeCompactCommand();
std::unique_ptr<Command> MakeSalvageCommand();

}  // namespace qdbtool
