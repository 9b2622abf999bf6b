// The working files a running program of the build holds beside the files it
// writes, for end-to-end tests that act while a conversion is under way.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The files the database writes beside a new mailbox while it works: named
// ones in the folder ("QDD…") and, where working files have no name (Linux),
// those the program `pid` holds open there, reached through its handles.
std::vector<std::string> WorkingFilesIn(const std::string& folder, long pid);

}  // namespace testing_support
