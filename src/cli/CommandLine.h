// vi36dova-cli: the migration run from the command line.
//
//   vi36dova-cli [options] SOURCE DEST
//
// Exit status: 0 a completed run without errors, 1 a completed run in which
// something was reported (a mailbox failed), 2 a usage error or folders the
// run refuses (no 3.5 installation, a destination inside the source), 3 a run ended
// by an error (or whose report could not be written), 128 + the signal's number
// (130, 143) a run stopped by SIGINT or SIGTERM after the message in hand.
// With --check: 0 when nothing would fail, 1 otherwise.
#pragma once

namespace cli {

enum ExitStatus { kCompleted = 0, kCompletedWithErrors = 1, kUsageError = 2, kRunFailed = 3 };

int RunCommandLine(int argc, char** argv);

}  // namespace cli
