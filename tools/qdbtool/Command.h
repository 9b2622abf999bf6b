// The commands of qdbtool. Each command is one class that declares its
// arguments on its own subcommand and runs against one database file; the
// database work itself is TQDB's. Errors leave Run as exceptions, which the
// program prints as one line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "qdb/QDB.h"

namespace qdbtool {

class Command {
 public:
  virtual ~Command() = default;
  // Declares the subcommand and its arguments on `app`.
  virtual CLI::App* Setup(CLI::App& app) = 0;
  // Runs the command; the exit code.
  virtual int Run() = 0;

 protected:
  // Opens `file`, answering a password request from `passwordFile` when one
  // is named. A missing file is refused ("Could not find the file ...")
  // unless `mayCreate` is set; then the database creates it empty.
  void Open(qdb::TQDB& db, bool readOnly, bool mayCreate = false);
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

}  // namespace qdbtool
