// Closing a database file the component itself holds open: `PackHeldFile`
// packs the working files into a new file and puts it in place of the old
// one while keeping other writers out for as long as the system allows.
//
// The caller owns the working files and the holding handle; the routine
// closes that handle at the latest just before the replace. Not thread-safe
// for one set of files.
#pragma once

#include <string>

#include "platform/OsFile.h"
#include "qdb/Packing.h"

namespace qdb {

// `PackFile` for a `fileName` that `holder` holds open and locked. Where an
// open file can be renamed over, the holder keeps its lock through the
// replace. Where it cannot (Windows), the holder is closed only once the new
// file is complete, just before it replaces `fileName`, so that no other
// writer can slip in while the file is packed; from then until the new file
// stands, a platform::ReplacementLock keeps other programs from opening it
// (TQDB takes that lock while it opens and locks a file). Errors are PackFile's and
// name `fileName`; on failure the old file is untouched and no new file stays.
// `mustBeNew` and `beforePutInPlace` as for PackFile; the hook runs while
// the holder still holds the file.
void PackHeldFile(const std::string& fileName, const TWorkingFiles& files, const TDigest* key,
                  platform::OsFile& holder, bool mustBeNew = false,
                  const TBeforePutInPlace& beforePutInPlace = {});

}  // namespace qdb
