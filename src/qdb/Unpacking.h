// Opening a database file for work: `UnpackFile` reads a database file
// (ReadFileLayout) into its two working files, data section and index
// section, unscrambled. The file itself is only read.
//
// The caller owns the working files and the open database handle; the
// routine owns only its buffers. Not thread-safe for one set of files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/OsFile.h"
#include "qdb/WorkingFiles.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {

// Given the digest stored in a protected file, returns the scramble key, or
// raises EQDBInvalidPW.
using TPasswordCheck = std::function<TDigest(const TDigest& stored)>;

struct TUnpackResult {
  bool Protected = false;
  int64_t DataSize = 0;
  int64_t IndexSize = 0;
  // Where the data section begins in the database file.
  int64_t DataOffset = 0;
  // Set when the data section was left where it stands (the data working
  // file stays empty): see `dataInPlace` below.
  bool DataInPlace = false;
};

// Reads the open `database` from its start into two new working files named
// in `files`. With `dataInPlace`, an unprotected data section is not copied:
// the caller reads it in the database file, which it only reads, and the data
// working file stays empty until the caller fills it (a scrambled section is
// always copied, unscrambled). Raises EQDBFileError "The file %s is not a
// valid QDB file" for a bad signature or marker or a section shorter than its
// length field (ReadFileLayout), and passes on what `check` raises; no
// working file is left behind on failure.
TUnpackResult UnpackFile(platform::OsFile& database, const std::string& fileName,
                         const TPasswordCheck& check, TWorkingFiles& files,
                         bool dataInPlace = false);

}  // namespace qdb
