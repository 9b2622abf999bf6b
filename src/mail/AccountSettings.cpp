#include "mail/AccountSettings.h"

#include "platform/ControlCharacters.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace mail {

// The last column marks rows copied only when signatures are converted too.
const std::vector<AccountKeyMapping> kAccountKeyMap = {
    {"AccountName", "User", "Name", false},
    {"Email", "User", "Email", false},
    {"ReplyAddress", "User", "ReplyAddress", false},
    {"Organization", "User", "Organization", false},
    {"SignatureToUse", "User", "Signature", true},
    {"POP3Server", "POP3", "Addr", false},
    {"UserID", "POP3", "UserName", false},
    {"Password", "POP3", "Password", false},
    {"POP3Port", "POP3", "Port", false},
    {"SMTPServer", "SMTP", "Addr", false},
    {"SMTPPort", "SMTP", "Port", false},
    {"LeaveMailOnServer", "Server", "LeaveMailOnServer", false},
    {"DoNotCheckMail", "Server", "DoNotCheckMail", false},
};

bool IsPlainFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

std::vector<std::string> ConvertAccounts(const std::string& sourceFolder,
                                         const std::string& destFolder, bool convertSignatures,
                                         const AccountFailureHandler& onFailure,
                                         platform::Env& env) {
  const std::string sourcePath = sourceFolder + "TR35_Accounts.ini";
  // Read once: every value of every account comes from this one reading.
  const platform::IniSnapshot source(sourcePath, env);
  // The settings hold the accounts' passwords.
  const platform::NewFilePermissionLimit limit(sourcePath);
  std::vector<std::string> accountNames = source.Sections();
  for (const std::string& account : accountNames) {
    const std::string accountFolder = destFolder + "Mail" + platform::kPathDelimiter + account;
    const std::string settingsPath = accountFolder + platform::kPathDelimiter + "Settings.ini";
    if (platform::HoldsControlCharacter(account)) {
      if (!onFailure) throw platform::EIniFileError(settingsPath, 0);
      onFailure(account, std::string(kControlCharacterReason));
      continue;
    }
    try {
      // A name that is no plain folder name would reach outside "Mail"; it
      // fails like a folder that cannot be created, before anything is written.
      if (!IsPlainFolderName(account)) throw platform::EIniFileError(settingsPath, 0);
      platform::CreateFolder(accountFolder);
      // A missing source key is written with an empty value. All the values go in one write: two
      // runs into one destination leave the values of one of them, never a mix with some lost.
      std::vector<platform::IniValue> values;
      for (const AccountKeyMapping& row : kAccountKeyMap) {
        if (row.onlyWithSignatures && !convertSignatures) continue;
        values.push_back({std::string(row.destSection), std::string(row.destKey),
                          source.ReadString(account, row.sourceKey, "")});
      }
      platform::IniFile(settingsPath, env).WriteStrings(values);
    } catch (const platform::EIniFileError& error) {
      if (!onFailure) throw;
      onFailure(account, error.Message());
    }
  }
  return accountNames;
}

}  // namespace mail
