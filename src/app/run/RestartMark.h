// What a "--restart" leaves in the destination until it has run to its end:
// a run that follows one stopped or killed, from the same source, takes it
// up again, converting from their first message the mailboxes whose source
// changed since (as the restart would have) instead of failing them. The
// mark is a small file beside "Mailboxes.txt" that Torvane 3.6 does not
// read, naming the source folder.
#pragma once

#include <string>

#include "platform/Env.h"

namespace app {

// The mark's name in the destination folder.
inline constexpr const char* kRestartMarkName = "vi36dova-restart.txt";

// Puts the mark for `sourceFolder` into `destFolder` (ending in the
// separator), replacing any; written whole or not at all. False when it
// could not be written: then a stopped restart is not taken up again.
// Written through `env`, as RestartMarked reads it.
bool MarkRestart(const std::string& destFolder, const std::string& sourceFolder,
                 platform::Env& env = platform::Env::Default());

// True when `destFolder` holds a mark that names `sourceFolder` (compared as
// platform::IsSamePath does). A mark that cannot be read, or names another
// source, is none.
bool RestartMarked(const std::string& destFolder, const std::string& sourceFolder,
                   platform::Env& env = platform::Env::Default());

// Removes the mark after a run that reached its end.
void ClearRestartMark(const std::string& destFolder);

}  // namespace app
