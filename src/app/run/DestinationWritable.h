// Whether a run could write anything at its destination, asked before it
// writes anything: a read-only file system or a folder without write
// permission refuses the run with one message instead of a failure at every
// file.
#pragma once

#include <string>

#include "platform/Env.h"

namespace app {

// The folder a run would create the destination in, or the destination
// itself when it exists, with a trailing separator: the nearest part of its
// path that is a folder. Empty when no part of it is (a missing drive) or a
// file stands in the path, leaving nothing a run could create.
std::string NearestExistingFolder(const std::string& destFolder);

// Why nothing can be written at `destFolder`, naming the folder and the
// system's reason; empty when a file can be created there. The trial file
// has no name where the system allows, else it is deleted at once; it is
// made through `env`.
std::string DestinationWriteProblem(const std::string& destFolder,
                                    platform::Env& env = platform::Env::Default());

}  // namespace app
