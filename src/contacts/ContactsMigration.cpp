#include "contacts/ContactsMigration.h"

#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/IniFile.h"
#include "platform/OsErrors.h"

namespace contacts {

namespace {

void Report(const ProblemHandler& onProblem, const std::string& text) {
  // The handler defaults to an empty function, and calling an empty std::function throws.
  if (onProblem) onProblem(text);
}

void CopyReporting(const std::string& from, const std::string& to, const ProblemHandler& onProblem,
                   platform::Env& env) {
  const int error = platform::CopyFileReplacing(from, to, env);
  if (error != 0) Report(onProblem, platform::CopyFailedText(from, to, error));
}

}  // namespace

void CopyFolderFiles(const std::string& from, const std::string& to,
                     const ProblemHandler& onProblem, platform::Env& env) {
  if (!platform::CreateFolder(to)) {
    const int error = platform::LastOsError();
    if (!platform::FolderExists(to)) Report(onProblem, platform::FolderFailedText(to, error));
  }
  // An empty location names no folder; listing it would list the current
  // folder (or the root of the drive on the original platform).
  if (from.empty()) return;
  for (const platform::FolderEntry& entry : platform::ListFolder(from)) {
    if (entry.kind != platform::EntryKind::File) continue;
    CopyReporting(from + platform::kPathDelimiter + entry.name,
                  to + platform::kPathDelimiter + entry.name, onProblem, env);
  }
}

void MigrateContacts(const std::string& sourceFolder, const std::string& destFolder,
                     const std::string& contactsDir, const ProblemHandler& onProblem,
                     platform::Env& env) {
  const std::string book = sourceFolder + "TR35_Contacts.ini";
  if (platform::FileExists(book)) CopyReporting(book, destFolder + "Contacts.ini", onProblem, env);
  CopyFolderFiles(platform::RemoveTrailingSlash(contactsDir), destFolder + "Contacts", onProblem,
                  env);
}

void MigrateSignatures(const std::string& sourceFolder, const std::string& destFolder,
                       const std::string& signaturesDir, const platform::IniFile& optionsIni,
                       const ProblemHandler& onProblem, platform::Env& env) {
  const std::string list = sourceFolder + "TR35_Signatures.ini";
  if (platform::FileExists(list)) {
    CopyReporting(list, destFolder + "Signatures.ini", onProblem, env);
  }
  CopyFolderFiles(platform::RemoveTrailingSlash(signaturesDir), destFolder + "Signatures",
                  onProblem, env);
  platform::IniFile options(destFolder + "Options.ini", env);
  options.WriteString("Signatures", "DefaultSig",
                      optionsIni.ReadString("Signatures", "DefaultSig", ""));
}

}  // namespace contacts
