// A look before the leap: what a run with the same request would do, found
// by reading the source (and the destination, when it exists) without
// writing anything. No message is converted: the mailboxes are opened, the
// records of earlier conversions in their destinations read, the messages a
// run would convert decoded and their attachment files looked for, nothing
// more.
//
// The command line's "--check" prints it; a window may show the same lines.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/run/MigrationRun.h"
#include "app/run/RunRoom.h"
#include "mail/ConversionRecord.h"
#include "mail/RunReport.h"

namespace mail {
class MigrationUi;
}

namespace app {

struct RunCheck {
  struct Mailbox {
    std::string sourcePath;
    std::string destPath;
    int messages = 0;
    bool protectedFile = false;     // asks for a password
    bool writtenProtected = false;  // of a protected one: a run would write it protected
    std::string failure;  // why a run would fail it (damaged, unreadable, password, changed)
    // The messages a run would pass over, their bytes damaged: what makes each unreadable.
    std::vector<std::string> unreadable;
    // Of a damaged mailbox: what a run would rescue of it (DamagedMailboxText).
    std::string damage;
    int destMessages = -1;  // items in the destination mailbox already; -1: none there
    // Where a run would start it, after the conversions that the
    // destination's records tell of.
    mail::ResumePoint resume;
    bool earlierSetAside = false;  // records of this source there, which a restart sets aside
    // What a run would write of it: the source file and the attachment
    // files found, each as often as a message it converts names it. 0 for
    // a mailbox it would skip or fail.
    int64_t bytes = 0;
  };

  // A line for each location a selected conversion reads that does not exist.
  std::vector<std::string> missingLocations;
  std::vector<std::string> accounts;
  std::vector<std::pair<std::string, std::string>> badAccounts;  // name, reason
  std::string destinationAccount;  // empty: none, or the mail is not converted
  std::vector<Mailbox> mailboxes;
  // Named but not found, in the order first met, with the number of messages naming each.
  std::vector<std::pair<std::string, int>> missingAttachments;
  // Folders of the mail tree reached again through a link, as a run reports them.
  std::vector<std::string> repeatedFolders;
  // What the mailboxes would write, against the free space.
  RunRoom room;

  // A failure of a mailbox or an account, or a run too large for its room.
  bool WouldFail() const;
};

// Refuses folders as RunMigration does (ERunRefused), then checks. `ui`
// answers the account choice and the password questions; nothing else is
// shown through it.
RunCheck CheckMigration(const RunRequest& request, mail::MigrationUi& ui);

// What the run's report would count: every mailbox in the outcome the check
// foresees for it, with the messages a run would write.
mail::RunReport ForecastReport(const RunCheck& check);

// The check as lines of text, without line ends.
std::vector<std::string> RunCheckLines(const RunCheck& check);

}  // namespace app
