// Puts a password on a database file the way the 3.5 program did, for
// sample installations: the database component itself offers no operation
// that adds a password to a file.
#pragma once

#include <string>

namespace sample {

// Rewrites the unprotected database file at `path` as a protected one:
// the password block after the signature, both sections scrambled.
// Raises std::runtime_error when the file is not an unprotected database.
void ProtectFile(const std::string& path, const std::string& password);

}  // namespace sample
