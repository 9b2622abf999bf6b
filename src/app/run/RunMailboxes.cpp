#include "app/run/RunMailboxes.h"

#include <algorithm>

#include "mail/AccountSettings.h"
#include "mail/AttachmentLookup.h"
#include "mail/MailMigration.h"
#include "mail/MigrationUi.h"
#include "platform/ControlCharacters.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/IniFile.h"

namespace app {

namespace {

// The longest name most file systems take for one folder.
constexpr size_t kMaxFolderName = 255;

}  // namespace

RunMailboxes WalkRunMailboxes(const RunRequest& request, mail::MigrationUi& ui,
                              const RunMailboxVisitor& visitor) {
  CheckRunFolders(request.sourceFolder, request.destFolder, *request.env);
  const std::string source = platform::AddTrailingSlash(request.sourceFolder);
  const std::string dest = platform::AddTrailingSlash(request.destFolder);
  RunMailboxes found;
  const platform::IniFile options(source + "TR35_Options.ini", *request.env);
  // As the run finds them.
  std::string mailFolder;
  for (const auto& [key, read] : {std::pair<std::string, bool>{"Mail", request.convertMail},
                                  {"Contacts", request.convertAddressBook},
                                  {"Signatures", request.convertSignatures}}) {
    if (!read) continue;
    const std::string resolved = ResolveLocation(options, source, key);
    const std::string location = FindLocation(resolved, source, request.drives);
    if (location.empty()) found.missingLocations.push_back(MissingLocationText(key, resolved));
    if (key == "Mail") mailFolder = location;
  }
  if (!request.convertMail) return found;

  found.accounts = platform::IniFile(source + "TR35_Accounts.ini", *request.env).ReadSections();
  for (const std::string& account : found.accounts) {
    if (platform::HoldsControlCharacter(account)) {
      found.badAccounts.emplace_back(account, mail::kControlCharacterReason);
    } else if (!mail::IsPlainFolderName(account)) {
      found.badAccounts.emplace_back(account, "its name cannot be a folder name");
    } else if (account.size() > kMaxFolderName) {
      found.badAccounts.emplace_back(account, "its name is too long for a folder name");
    }
  }
  if (found.accounts.empty()) return found;

  std::string destMail = dest + "Mail" + platform::kPathDelimiter;
  const int chosen = ui.ChooseDestinationAccount(found.accounts);
  if (chosen >= 0 && chosen < static_cast<int>(found.accounts.size())) {
    const std::string& account = found.accounts[static_cast<size_t>(chosen)];
    const bool bad = std::any_of(found.badAccounts.begin(), found.badAccounts.end(),
                                 [&](const auto& entry) { return entry.first == account; });
    if (bad) {
      found.mailGoesNowhere = true;
      return found;
    }
    found.destinationAccount = account;
    destMail += account + platform::kPathDelimiter;
  }

  const mail::AttachmentLookup lookup(source, request.drives);
  mail::WalkMailFolder(mailFolder, destMail,
                       {{},
                        [&](const std::string& sourcePath, const std::string& destPath) {
                          visitor.visitMailbox(sourcePath, destPath, lookup);
                        },
                        visitor.refuseName,
                        visitor.repeatFolder});
  return found;
}

}  // namespace app
