// The proof that a destination holds what runs wrote into it: for every
// mailbox a run converts, every message is made again exactly as a run
// makes it (its attachment files as found now) and looked for in the
// destination mailbox, which must hold the same payload, the boundary aside.
// Reads both sides and writes nothing.
//
// The command line's "--verify" prints it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/run/MigrationRun.h"

namespace mail {
class MigrationUi;
}

namespace app {

struct RunVerification {
  // A message of the source that the destination does not hold as a run writes it.
  struct Problem {
    int position = 0;  // counted from 1
    std::string key;   // the source item's key
    // Empty: missing; else the first field in which the destination's message differs.
    std::string differingField;
  };
  struct Mailbox {
    std::string sourcePath;
    std::string destPath;
    int messages = 0;       // of the source
    int found = 0;          // in place
    int fromElsewhere = 0;  // destination items that no source message accounts for
    bool destMissing = false;
    std::string failure;  // why it could not be read (source, destination, a message)
    std::vector<Problem> problems;
    // Messages of the source that cannot be read, which a run passes over:
    // those the destination's record says the run passed over, which fail
    // nothing, and those it does not, which fail the mailbox.
    std::vector<std::string> passedOver;
    std::vector<std::string> unreadable;
    // For a damaged source, what the rescue found (mail::DamagedMailboxText):
    // its rescued messages are the source's messages then.
    std::string damage;
  };

  bool destinationMissing = false;
  std::vector<std::string> missingLocations;  // the mail folder, when it does not exist
  std::vector<std::pair<std::string, std::string>> badAccounts;  // name, reason
  bool mailGoesNowhere = false;  // the chosen account is one of them
  std::vector<Mailbox> mailboxes;

  long long Messages() const;
  long long Missing() const;
  long long Differing() const;
  int MissingMailboxes() const;
  int Unreadable() const;  // mailboxes
  long long UnreadableMessages() const;
  long long PassedOver() const;
  int Rescued() const;  // mailboxes
  // True unless every message was found in place.
  bool Failed() const;
};

// Refuses folders as RunMigration does (ERunRefused), then verifies. `ui`
// answers the account choice and the password questions; once its
// StopRequested() says so, mail::RunStopped ends the verification.
RunVerification VerifyMigration(const RunRequest& request, mail::MigrationUi& ui);

// The verification as lines of text, without line ends; the last one says
// whether it was verified.
std::vector<std::string> RunVerificationLines(const RunVerification& verification);

}  // namespace app
