#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>

#include "app/run/MigrationRun.h"
#include "app/run/RunCheck.h"
#include "app/run/RunVerification.h"
#include "cli/ConsoleUi.h"
#include "mail/AttachmentLookup.h"
#include "mail/RunStopped.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/IniFile.h"
#include "platform/PasswordFile.h"
#include "platform/StopSignals.h"
#include "platform/SystemText.h"

namespace cli {

namespace {

// The names A and B become "A", "B", each in quotes; an empty list becomes the word none, so the
// error message still reads as a sentence.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : ", ") + ("\"" + name + "\"");
  return joined.empty() ? "none" : joined;
}

// Runs `body` and turns what it throws into a line on standard error and an
// exit status: refused folders are a usage error, anything else ends the run.
template <typename Body>
int ReportingFailures(Body&& body) {
  try {
    return body();
  } catch (const app::ERunRefused& refused) {
    platform::WriteTerminalText(stderr, refused.what() + std::string("\n"));
    return kUsageError;
  } catch (const std::exception& error) {
    platform::WriteTerminalText(stderr, error.what() + std::string("\n"));
    return kRunFailed;
  }
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
  CLI::App parser{"Migrates a Torvane 3.5 installation into the layout of Torvane 3.6.",
                  "vi36dova-cli"};
  // "/path" is a folder, never a Windows-style option.
  parser.allow_windows_style_options(false);
  std::string source;
  std::string dest;
  bool noMail = false;
  bool noAddressBook = false;
  bool noSignatures = false;
  std::string passwordFile;
  std::vector<std::string> driveTexts;
  bool check = false;
  bool verify = false;
  ConsoleOptions options;
  app::RunRequest request;

  parser.add_option("SOURCE", source, "The Torvane 3.5 program folder")->required();
  parser.add_option("DEST", dest, "The destination (\"Save to\") folder")->required();
  parser.add_flag("--no-mail", noMail, "Do not convert accounts and mail");
  parser.add_flag("--no-address-book", noAddressBook, "Do not convert the address book");
  parser.add_flag("--no-signatures", noSignatures, "Do not convert signatures");
  parser.add_option("--account", options.account,
                    "The account that receives the converted mail (default: the first)");
  parser.add_option("--password-file", passwordFile,
                    "A file of passwords, one a line (UTF-8, UTF-16 with a byte-order mark, or "
                    "the ANSI code page), each tried on every protected mailbox");
  parser.add_flag("--restart", request.mailboxes.restart,
                  "Convert every mailbox from its first message, as though no earlier run had "
                  "converted any (messages converted before stay)");
  parser.add_flag("--overwrite-changed", request.overwriteChanged,
                  "Write the settings, address book and signature files that were changed or "
                  "deleted since an earlier run wrote them (they are kept otherwise, "
                  "--restart included)");
  parser.add_flag("--keep-protection", request.mailboxes.keepProtection,
                  "Write the mailboxes of password-protected sources protected with the same "
                  "password");
  parser.add_flag("--check", check,
                  "Write nothing; print what a run would do: accounts, mailboxes and their "
                  "message counts, which a run would skip or continue, which would lose their "
                  "protection, what would fail, attachment files that would not be found, "
                  "the bytes a run would write against the free space");
  parser.add_flag("--force", options.force,
                  "Start the run even when what it would write does not fit in the free space "
                  "of the destination or of the temporary folder");
  bool noCheckAfterWriting = false;
  parser.add_flag("--no-verify", noCheckAfterWriting,
                  "Do not read each written mailbox back before it replaces the old one");
  parser
      .add_flag("--verify", verify,
                "Write nothing; look for every message of the source in the destination, made "
                "as a run makes it, and name every mailbox and message missing and every "
                "message that differs (exit status 0 only when all are in place)")
      ->excludes("--check");
  parser.add_option("--drive", driveTexts,
                    "X:=FOLDER: look for attachment files and [Locations] folders written with "
                    "drive X: in FOLDER "
                    "(repeatable)");
  CLI::Option* quiet = parser.add_flag("-q,--quiet", options.quiet,
                                       "Print nothing but errors and the final message");
  parser
      .add_flag("-v,--verbose", options.verbose,
                "Also list the attachment files not found, and those found elsewhere than "
                "written with the path used")
      ->excludes(quiet);
  parser.set_version_flag("--version", std::string("vi36dova-cli ") + VI36_VERSION);

  try {
    parser.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = parser.exit(error);
    return code == 0 ? kCompleted : kUsageError;
  }

  std::vector<mail::DriveMapping> drives;
  for (const std::string& text : driveTexts) {
    mail::DriveMapping mapping;
    if (!mail::ParseDriveMapping(text, mapping)) {
      platform::WriteTerminalText(stderr, "--drive wants X:=FOLDER, not \"" + text + "\"\n");
      return kUsageError;
    }
    mapping.folder = platform::ExpandFileName(mapping.folder);
    // A mistyped folder would only show later, as files not found.
    if (!platform::FolderExists(mapping.folder)) {
      platform::WriteTerminalText(stderr, std::string("--drive ") + mapping.letter +
                                              ": names the folder " + mapping.folder +
                                              ", which does not exist\n");
      return kUsageError;
    }
    drives.push_back(std::move(mapping));
  }

  if (!passwordFile.empty()) {
    try {
      options.passwords = platform::ReadPasswordFile(passwordFile);
    } catch (const platform::Exception& refused) {
      platform::WriteTerminalText(stderr, refused.what() + std::string("\n"));
      return kUsageError;
    }
  }

  // Paths in "Mailboxes.txt" must hold from any folder, as a folder picker gives them.
  source = platform::ExpandFileName(source);
  dest = platform::ExpandFileName(dest);
  try {
    app::CheckRunFolders(source, dest);
  } catch (const app::ERunRefused& refused) {
    platform::WriteTerminalText(stderr, refused.what() + std::string("\n"));
    return kUsageError;
  }

  const std::string sourceFolder = platform::AddTrailingSlash(source);
  if (!options.account.empty() && !noMail) {
    const platform::IniFile accounts(sourceFolder + "TR35_Accounts.ini");
    const std::vector<std::string> names = accounts.ReadSections();
    if (std::find(names.begin(), names.end(), options.account) == names.end()) {
      platform::WriteTerminalText(stderr, "Unknown account \"" + options.account +
                                              "\"; the accounts are: " + JoinNames(names) + "\n");
      return kUsageError;
    }
  }

  // Ctrl+C and SIGTERM stop the run after the message in hand, soundly.
  platform::InstallStopSignals();
  options.showProgress = !options.quiet && platform::StandardErrorIsTerminal();
  ConsoleUi ui(options, stdout, stderr);
  request.sourceFolder = source;
  request.destFolder = dest;
  request.convertMail = !noMail;
  request.convertAddressBook = !noAddressBook;
  request.convertSignatures = !noSignatures;
  request.drives = drives;
  request.frontEnd = "command line";
  request.mailboxes.checkWritten = !noCheckAfterWriting;
  if (check) {
    return ReportingFailures([&] {
      const app::RunCheck result = app::CheckMigration(request, ui);
      for (const auto& line : app::RunCheckLines(result)) {
        platform::WriteTerminalText(stdout, line + "\n");
      }
      if (std::fflush(stdout) != 0) return kRunFailed;
      return result.WouldFail() ? kCompletedWithErrors : kCompleted;
    });
  }
  if (verify) {
    return ReportingFailures([&]() -> int {
      app::RunVerification result;
      try {
        result = app::VerifyMigration(request, ui);
      } catch (const mail::RunStopped&) {
        platform::WriteTerminalText(stdout, "Verification stopped: nothing was verified.\n");
        std::fflush(stdout);
        return platform::ExitStatusForSignal(platform::StopSignalReceived());
      }
      for (const auto& line : app::RunVerificationLines(result)) {
        platform::WriteTerminalText(stdout, line + "\n");
      }
      if (std::fflush(stdout) != 0) return kRunFailed;
      return result.Failed() ? kCompletedWithErrors : kCompleted;
    });
  }
  app::RunState state;
  mail::RunReport report;
  const int ended = ReportingFailures([&] {
    report = app::RunMigration(request, state, ui);
    return kCompleted;
  });
  if (ended != kCompleted) return ended;
  if (const int signal = platform::StopSignalReceived()) {
    return platform::ExitStatusForSignal(signal);
  }
  // A closed pipe or a full disk on the output: the run is done, its report lost.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "The report could not be written to the standard output\n");
    return kRunFailed;
  }
  return report.HadFailures() || ui.HadFailures() ? kCompletedWithErrors : kCompleted;
}

}  // namespace cli
