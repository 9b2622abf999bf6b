// The database's working files: how a new one is made in the temporary
// folder of the database's Env (a fresh name, created exclusively and
// privately, never an existing name reused) and how one file takes the place
// of another. The routines keep no state.
#pragma once

#include <string>
#include <string_view>

#include "platform/Env.h"
#include "platform/OsFile.h"

namespace qdb {

// Creates a new private file in `folder` whose name begins with `prefix`
// (on Windows the name GetTempFileNameA gives) and leaves it open in `file`.
// Returns the name, or an empty name with `error` set to the negated
// operating-system error number.
std::string CreateTempFile(platform::Env& env, const std::string& folder, std::string_view prefix,
                           platform::OsFile& file, int& error);

// The name of a new, empty file in `env`'s temporary folder whose name begins
// with `prefix`; empty when none could be created.
std::string MakeTempFileName(platform::Env& env, std::string_view prefix);

// Makes `source` the file `target` in one step (renaming over it), or, across
// file systems, by an atomic copy followed by deleting `source`. Raises
// platform::EFCreateError when neither works; `source` then stays.
void ReplaceFile(const std::string& source, const std::string& target);

}  // namespace qdb
