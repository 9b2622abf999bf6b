// Writing a database file back: `PackFile` builds a complete new database
// file beside the old one from the working files and puts it in place of the
// old one in one step, so that a failure or a kill at any moment leaves either
// the old file or the complete new one (platform/writeback/WriteBack.h). New
// files beside a database are working files named "QDD…" (CreateWorkingFile).
//
// The caller owns the working files; the routines own only their buffers.
// Not thread-safe for one set of files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Env.h"
#include "platform/OsFile.h"
#include "qdb/QDBFormat.h"
#include "qdb/WorkingFiles.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

// Bytes before the data section in an unprotected file: signature and data length.
inline constexpr int64_t kInPlaceDataOffset = kMarkerSize + kLengthSize;

// Writes a new database file beside `fileName` from the working files,
// protected with `key` when it is not null, flushes it to disk and renames it
// over `fileName`; a data working file written in place (never protected)
// is completed and renamed instead. Sizes beyond the format's 32-bit fields are refused before
// anything is written. On failure the old file is untouched and the new one
// is deleted. With `mustBeNew` the file is put in place only where no file
// has its name yet; where one has, EQDBFileError "in use" and nothing changes.
// `beforePutInPlace`, when given, runs once the new file is complete, just
// before the rename; what it raises passes on and the new file is deleted.
// Siblings of `fileName` that killed writers left (platform::SiblingName)
// are removed first.
void PackFile(const std::string& fileName, const TWorkingFiles& files, const TDigest* key,
              bool mustBeNew = false, const std::function<void()>& beforePutInPlace = {});

// Begins a new unprotected database file beside `fileName`, for a data
// section written in place: a private working file holding the room for the
// header, kept by `holder` (and locked by it where
// platform::kWorkingFilesHeldLocked).
// Its name, or an empty name when no file can be made there.
std::string BeginFileInPlace(platform::Env& env, const std::string& fileName,
                             platform::OsFile& holder);

// Writes the 21-byte empty database file under a name that has no file; a
// file that another program puts there first is left as it is.
void CreateEmptyFile(platform::Env& env, const std::string& fileName);

// Removes the new database files that killed writers left in `folder` under
// their working names, where a file system without unnamed files made them
// named (platform::RemoveAbandonedWorkingFiles); files at work stay.
void RemoveAbandonedWorkingFiles(const std::string& folder);

}  // namespace qdb
