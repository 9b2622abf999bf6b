// The address book and signatures: file copies, and the default signature
// carried from the 3.5 options file into the destination's "Options.ini".
#pragma once

#include <functional>
#include <string>

#include "platform/Env.h"

namespace platform {
class IniFile;
}

namespace contacts {

// Told of a copy or a folder that failed, in words; the work goes on.
using ProblemHandler = std::function<void(const std::string& text)>;

// Copies the plain files directly in `from` into `to` (created when
// missing), replacing files of the same name. Subfolders are not entered.
// Both texts come without a trailing separator. A folder that cannot be
// created and a copy that fails go to `onProblem`; the other files are
// still copied. A new copy is readable by no more users than its original.
// Here and below, the files are opened and written through `env`.
void CopyFolderFiles(const std::string& from, const std::string& to,
                     const ProblemHandler& onProblem = {},
                     platform::Env& env = platform::Env::Default());

// `sourceFolder` and `destFolder` end in the separator; `contactsDir` is
// the resolved contacts location (ending in the separator, or empty).
void MigrateContacts(const std::string& sourceFolder, const std::string& destFolder,
                     const std::string& contactsDir, const ProblemHandler& onProblem = {},
                     platform::Env& env = platform::Env::Default());

// Raises EIniFileError when "Options.ini" cannot be written.
void MigrateSignatures(const std::string& sourceFolder, const std::string& destFolder,
                       const std::string& signaturesDir, const platform::IniFile& optionsIni,
                       const ProblemHandler& onProblem = {},
                       platform::Env& env = platform::Env::Default());

}  // namespace contacts
