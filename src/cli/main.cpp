/*
 * Runs the command line on the wrapped arguments and returns its exit status.
 */
#include "cli/CommandLine.h"
#include "platform/SystemText.h"

int main(int argc, char** argv) {
  platform::ProgramArguments arguments(argc, argv);
  return cli::RunCommandLine(arguments.Argc(), arguments.Argv());
}
