// Account settings: every section of the 3.5 "TR35_Accounts.ini" becomes an
// account folder below the destination's "Mail" folder, holding a
// "Settings.ini" with the account's values under the 3.6 names.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"

namespace mail {

// One row of the key map: a key of the account's 3.5 section and where its
// value goes in "Settings.ini".
struct AccountKeyMapping {
  std::string_view sourceKey;
  std::string_view destSection;
  std::string_view destKey;
  bool onlyWithSignatures;
};

// The key map, in the order in which the rows are copied.
extern const std::vector<AccountKeyMapping> kAccountKeyMap;

// True when `name` can be used as one folder name below "Mail": not empty,
// not "." or "..", and free of folder separators of either platform.
bool IsPlainFolderName(std::string_view name);

// Why a name holding a control character is not converted: it would be
// written raw into a file name, a line-based file or the terminal.
inline constexpr std::string_view kControlCharacterReason = "its name holds a control character";

// Told of an account that could not be converted, with the reason.
using AccountFailureHandler =
    std::function<void(const std::string& account, const std::string& reason)>;

// Converts every account and returns the account names in file order, those
// that failed included. `sourceFolder` and `destFolder` end in the folder
// separator. An account whose name is no plain folder name, or whose folder
// or "Settings.ini" cannot be written, or whose name holds a control
// character (with kControlCharacterReason), is passed to `onFailure` (its reason
// the "Unable to write to %s" text) and skipped; the others are converted.
// A new "Settings.ini" is readable by no more users than the accounts file.
// The files are read and written through `env`.
std::vector<std::string> ConvertAccounts(const std::string& sourceFolder,
                                         const std::string& destFolder, bool convertSignatures,
                                         const AccountFailureHandler& onFailure = {},
                                         platform::Env& env = platform::Env::Default());

}  // namespace mail
