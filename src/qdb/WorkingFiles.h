// The two working files of an open database, data section and index
// section, unscrambled, in the temporary folder of the database's Env
// (platform::Env::TempFolder): made when a
// database file is opened (UnpackFile) or begun empty, and packed into a new
// database file at write-back (PackFile). On Linux and Windows nothing stays
// of them when the program dies (platform/writeback/WriteBack.h, step 1).
//
// The caller owns the working files; not thread-safe for one set of files.
#pragma once

#include <string>

#include "platform/Env.h"
#include "platform/OsFile.h"

namespace qdb {

// Made by platform::CreateWorkingFile: the holders keep them while the
// database is open, and the names open them again meanwhile. They are made,
// and opened again, through `Env`, the database's; it outlives them.
struct TWorkingFiles {
  platform::Env* Env = &platform::Env::Default();
  std::string DataName;
  std::string IndexName;
  platform::OsFile DataHolder;
  platform::OsFile IndexHolder;
  // Set when the data working file is the new database file itself, begun
  // beside the database file with its header's room before the data section
  // (kInPlaceDataOffset bytes): packing then appends the index and renames
  // it, instead of copying the whole data section once more.
  // DataHolder then holds that file, locked as well where
  // platform::kWorkingFilesHeldLocked, so that a later program can tell it from one a
  // killed program left (RemoveAbandonedWorkingFiles for a named one,
  // platform::RemoveAbandonedSiblings for the instant it is put in place).
  bool DataInPlace = false;
};

// Creates the two working files in the temporary folder, named in `files`
// and held by its holders, and opens them for writing in `data` and `index`.
// Errors go through RaiseOsFileError; nothing is left on failure.
void CreateWorkingFiles(TWorkingFiles& files, platform::OsFile& data, platform::OsFile& index);

// Creates the working files of an empty database that exists nowhere else
// yet: no data, an index of no entries. Errors name `fileName`.
void CreateEmptyWorkingFiles(const std::string& fileName, TWorkingFiles& files);

// Deletes both working files, if present, closes their holders and clears their names.
void DeleteWorkingFiles(TWorkingFiles& files) noexcept;

}  // namespace qdb
