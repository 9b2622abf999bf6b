#include "contacts/ContactsMigration.h"

#include "mail/ConvertedFiles.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/IniFile.h"
#include "platform/OsErrors.h"

namespace contacts {

namespace {

void Report(const ProblemHandler& onProblem, const std::string& text) {
  if (onProblem) onProblem(text);
}

void CopyReporting(const std::string& from, const std::string& to, const ProblemHandler& onProblem,
                   platform::Env& env, mail::ConvertedFiles* converted) {
  const int error = converted != nullptr ? converted->PutCopy(from, to)
                                         : platform::CopyFileReplacing(from, to, env);
  if (error != 0) Report(onProblem, platform::CopyFailedText(from, to, error));
}

}  // namespace

void CopyFolderFiles(const std::string& from, const std::string& to,
                     const ProblemHandler& onProblem, platform::Env& env,
                     mail::ConvertedFiles* converted) {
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
                  to + platform::kPathDelimiter + entry.name, onProblem, env, converted);
  }
}

void MigrateContacts(const std::string& sourceFolder, const std::string& destFolder,
                     const std::string& contactsDir, const ProblemHandler& onProblem,
                     platform::Env& env, mail::ConvertedFiles* converted) {
  const std::string book = sourceFolder + "TR35_Contacts.ini";
  if (platform::FileExists(book)) {
    CopyReporting(book, destFolder + "Contacts.ini", onProblem, env, converted);
  }
  CopyFolderFiles(platform::RemoveTrailingSlash(contactsDir), destFolder + "Contacts", onProblem,
                  env, converted);
}

void MigrateSignatures(const std::string& sourceFolder, const std::string& destFolder,
                       const std::string& signaturesDir, const platform::IniFile& optionsIni,
                       const ProblemHandler& onProblem, platform::Env& env,
                       mail::ConvertedFiles* converted) {
  const std::string list = sourceFolder + "TR35_Signatures.ini";
  if (platform::FileExists(list)) {
    CopyReporting(list, destFolder + "Signatures.ini", onProblem, env, converted);
  }
  CopyFolderFiles(platform::RemoveTrailingSlash(signaturesDir), destFolder + "Signatures",
                  onProblem, env, converted);
  const std::string optionsPath = destFolder + "Options.ini";
  platform::IniFile options(optionsPath, env);
  const std::vector<platform::IniValue> values = {
      {"Signatures", "DefaultSig", optionsIni.ReadString("Signatures", "DefaultSig", "")}};
  if (converted == nullptr) {
    options.WriteStrings(values);
    return;
  }
  // The run adds one value to the destination's options, which Torvane 3.6
  // may have made before: one the record does not name takes it all the same.
  const std::string contents = options.ContentsWith(values);
  const int error =
      converted->Put(optionsPath, contents, mail::ConvertedFiles::Unrecorded::Write,
                     [&] { return platform::WriteFileAtomically(optionsPath, contents, env); });
  if (error != 0) throw platform::EIniFileError(optionsPath, error);
}

}  // namespace contacts
