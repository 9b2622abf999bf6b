// make-tr35-sample: writes a Torvane 3.5 installation of generated mail.
//
//   make-tr35-sample [--messages N] [--mailboxes N] [--attachments] [--compress] [--shuffled]
//                    [--password TEXT] [--seed N] [--body-bytes N] [--international] FOLDER
//   make-tr35-sample --showcase [--attachment-base TEXT] [--password TEXT] FOLDER
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "SampleWriter.h"
#include "platform/FolderText.h"
#include "platform/SystemText.h"

int main(int argc, char** argv) {
  CLI::App parser{"Writes a Torvane 3.5 installation of generated mail.", "make-tr35-sample"};
  sample::SampleOptions options;
  std::string folder;
  bool showcase = false;
  parser.add_option("FOLDER", folder, "The installation folder to write")->required();
  parser.add_option("--messages", options.messages, "Messages in all")
      ->check(CLI::NonNegativeNumber);
  parser.add_option("--mailboxes", options.mailboxes, "Mailbox files")->check(CLI::PositiveNumber);
  parser.add_flag("--attachments", options.attachments, "Name attachment files in some messages");
  parser.add_flag("--compress", options.compress, "Store the items compressed");
  parser.add_flag("--shuffled", options.shuffled,
                  "Store the items in an order unrelated to their keys");
  parser.add_option("--password", options.password, "Protect the mailboxes with this password");
  parser.add_option("--seed", options.seed, "Seed of the generator");
  parser.add_option("--body-bytes", options.bodyBytes, "Body text per message");
  parser.add_option("--attachment-base", options.attachmentBase,
                    "Text put before attachment file names in the messages");
  parser.add_flag("--international", options.international,
                  "Name an account, a mailbox and an attachment beyond ASCII");
  parser.add_flag("--showcase", showcase, "Write the showcase mail tree of the bundled sample");
  platform::ProgramArguments arguments(argc, argv);
  CLI11_PARSE(parser, arguments.Argc(), arguments.Argv());
  try {
    const std::string root = platform::AddTrailingSlash(folder);
    if (showcase) {
      sample::WriteShowcase(root, options.attachmentBase, options.password);
    } else {
      sample::WriteInstallation(root, options);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", platform::TerminalText(error.what()).c_str());
    return 1;
  }
  return 0;
}
