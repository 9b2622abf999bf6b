#include "contacts/ContactsMigration.h"

#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/IniFile.h"

namespace contacts {

void CopyFolderFiles(const std::string& from, const std::string& to) {
  platform::CreateFolder(to);
  // An empty location names no folder; listing it would list the current
  // folder (or the root of the drive on the original platform).
  if (from.empty()) return;
  for (const platform::FolderEntry& entry : platform::ListFolder(from)) {
    if (entry.kind != platform::EntryKind::File) continue;
    platform::CopyFileReplacing(from + platform::kPathDelimiter + entry.name,
                                to + platform::kPathDelimiter + entry.name);
  }
}

void MigrateContacts(const std::string& sourceFolder, const std::string& destFolder,
                     const std::string& contactsDir) {
  const std::string book = sourceFolder + "TR35_Contacts.ini";
  if (platform::FileExists(book)) platform::CopyFileReplacing(book, destFolder + "Contacts.ini");
  CopyFolderFiles(platform::RemoveTrailingSlash(contactsDir), destFolder + "Contacts");
}

void MigrateSignatures(const std::string& sourceFolder, const std::string& destFolder,
                       const std::string& signaturesDir, const platform::IniFile& optionsIni) {
  const std::string list = sourceFolder + "TR35_Signatures.ini";
  if (platform::FileExists(list)) platform::CopyFileReplacing(list, destFolder + "Signatures.ini");
  CopyFolderFiles(platform::RemoveTrailingSlash(signaturesDir), destFolder + "Signatures");
  platform::IniFile options(destFolder + "Options.ini");
  options.WriteString("Signatures", "DefaultSig",
                      optionsIni.ReadString("Signatures", "DefaultSig", ""));
}

}  // namespace contacts
