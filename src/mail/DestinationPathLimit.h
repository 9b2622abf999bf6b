// A destination mailbox must be one that 3.6 can open: a path beyond what
// the system's file calls take is refused before anything is written, by
// the run and by --check alike.
#pragma once

#include <string>

namespace mail {

// Why `destPath` cannot be written, or nothing when it can be.
std::string DestinationPathProblem(const std::string& destPath);

}  // namespace mail
