// The address book and signatures: file copies, and the default signature
// carried from the 3.5 options file into the destination's "Options.ini".
#pragma once

#include <string>

namespace platform {
class IniFile;
}

namespace contacts {

// Copies the plain files directly in `from` into `to` (created when
// missing), replacing files of the same name. Subfolders are not entered.
// Both texts come without a trailing separator. Failures are passed over.
void CopyFolderFiles(const std::string& from, const std::string& to);

// `sourceFolder` and `destFolder` end in the separator; `contactsDir` is
// the resolved contacts location (ending in the separator, or empty).
void MigrateContacts(const std::string& sourceFolder, const std::string& destFolder,
                     const std::string& contactsDir);

// Raises EIniFileError when "Options.ini" cannot be written.
void MigrateSignatures(const std::string& sourceFolder, const std::string& destFolder,
                       const std::string& signaturesDir, const platform::IniFile& optionsIni);

}  // namespace contacts
