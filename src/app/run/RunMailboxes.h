// The mailboxes a run converts, found as the run finds them: the accounts of
// the source, the account chosen for the mail, and the walk of the source's
// mailbox tree with each mailbox's destination path. Reads the source only;
// the passes that look without writing ("--check", "--verify") share it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/run/MigrationRun.h"

namespace mail {
class AttachmentLookup;
class MigrationUi;
}  // namespace mail

namespace app {

struct RunMailboxes {
  // The mail, contacts and signatures folders a run would read that do not
  // exist, in words (MissingLocationText).
  std::vector<std::string> missingLocations;
  std::vector<std::string> accounts;
  std::vector<std::pair<std::string, std::string>> badAccounts;  // name, reason
  std::string destinationAccount;  // empty: none, or the mail is not converted
  bool mailGoesNowhere = false;    // the chosen account is one of the bad ones
};

// `visitMailbox` is called with every mailbox in the order of the walk, with
// the lookup a run would find its attachment files through; `refuseName`
// with a mailbox or folder whose name a run refuses (mail::WalkMailFolder).
struct RunMailboxVisitor {
  std::function<void(const std::string& sourcePath, const std::string& destPath,
                     const mail::AttachmentLookup&)>
      visitMailbox;
  std::function<void(const std::string& sourcePath, bool isFolder)> refuseName;
  // A folder reached again through a link, not entered again (mail::WalkMailFolder).
  std::function<void(const std::string& path, const std::string& first)> repeatFolder;
};

// Refuses folders as RunMigration does (ERunRefused), asks `ui` for the
// destination account, and visits the mailboxes a run with `request` would
// convert; none when the mail is not converted or would go nowhere.
RunMailboxes WalkRunMailboxes(const RunRequest& request, mail::MigrationUi& ui,
                              const RunMailboxVisitor& visitor);

}  // namespace app
