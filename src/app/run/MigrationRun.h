// One migration run: resolves the source locations from "TR35_Options.ini",
// creates the destination skeleton and calls the selected conversions in
// order, then reports "Migration completed!". Front ends build a
// `RunRequest` from their controls and call `RunMigration`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <vector>

#include "app/run/RunRoom.h"
#include "mail/AttachmentLookup.h"
#include "mail/MailboxConversion.h"
#include "mail/RunReport.h"
#include "platform/Env.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

namespace mail {
class MigrationUi;
}

namespace app {

struct RunRequest {
  std::string sourceFolder;  // the 3.5 program folder
  std::string destFolder;    // the "Save to" folder
  bool convertMail = true;
  bool convertAddressBook = true;
  bool convertSignatures = true;
  mail::MailboxOptions mailboxes;  // restart, keep protection
  // Where the old machine's drives now are, for attachment paths with a drive letter.
  std::vector<mail::DriveMapping> drives;
  // Which program runs it, for the report file: "window" or "command line".
  std::string frontEnd = "window";
  // What every file of the run is opened and written through (the mailboxes'
  // options get it from here); it outlives the run.
  platform::Env* env = &platform::Env::Default();
  // Write the settings, address book and signature files that the user
  // changed or deleted since an earlier run wrote them, in place of keeping them.
  bool overwriteChanged = false;
};

// The state of the last run, read by the conversions. Kept after a run
// until the next one sets it again; `OptionsIni` exists only during a run.
struct RunState {
  bool ConvertMail = false;
  bool ConvertAddressBook = false;
  bool ConvertSignatures = false;
  std::unique_ptr<platform::IniFile> OptionsIni;
  std::string SourceMailDir;
  std::string SourceContactsDir;
  std::string SourceSignaturesDir;
};

// The request's mailbox options, with the request's Env.
mail::MailboxOptions MailboxOptionsOf(const RunRequest& request);

// The location of one key of section "Locations" ("Mail", "Contacts" or
// "Signatures"): the value with "$APPDIR" replaced by the source folder,
// ending in the separator unless empty. `sourceFolder` ends in the separator.
std::string ResolveLocation(const platform::IniFile& optionsIni, const std::string& sourceFolder,
                            const std::string& key);

// The folder of a resolved location as this machine has it, ending in the
// separator: the location itself when it exists; otherwise, for a path of the
// old machine (any but a full path inside the source folder), the folder found as attachment
// files are found (`AttachmentLookup`: through `drives`, then the longest
// tail of the path below the source folder). Empty when none exists.
std::string FindLocation(const std::string& resolved, const std::string& sourceFolder,
                         const std::vector<mail::DriveMapping>& drives);

// The report of a location that `FindLocation` did not find: "The mail
// folder X does not exist." for the key "Mail", and so on.
std::string MissingLocationText(const std::string& key, const std::string& resolved);

// A run refused before anything was written, because of the folders it was
// given. The message names the folder and says why; a front end shows it as
// an error (a message box in the window, exit status 2 on the command line).
class ERunRefused : public platform::Exception {
 public:
  using Exception::Exception;
};

// Raises ERunRefused when a run may not start with these folders: the source
// does not exist or holds neither "TR35_Options.ini" nor "TR35_Accounts.ini",
// the destination cannot be created (its drive is missing, a file stands in
// its place, or the folder that would hold it does not exist), or the destination is the source or
// lies inside it (nothing of the source may be written). A destination that contains the source is
// accepted.
// Reads the folders only, but for a trial file made and removed through
// `env`. `RunMigration` checks this first; front ends may call it earlier to
// refuse before they ask anything else.
void CheckRunFolders(const std::string& sourceFolder, const std::string& destFolder,
                     platform::Env& env = platform::Env::Default());

// Creates the destination folder and its "Mail", "Contacts", "Signatures" and
// "Temp" folders. One that neither exists nor can be created is told to
// `onProblem`, and the others are still tried.
void CreateDestinationSkeleton(const std::string& destFolder,
                               const std::function<void(const std::string&)>& onProblem = {});

// The room a run needs, from the files of the selected locations that
// `state` resolved (the source files, linked folders not entered), against
// the free space at the destination and in the temporary folder.
RunRoom MeasureRunRoom(const RunRequest& request, const RunState& state);

// Performs one run and returns its report, which the closing box has shown.
// Folders that `CheckRunFolders` refuses raise ERunRefused before anything
// is written or shown; so does a run that would not fit (MeasureRunRoom)
// once `ui.StartShortOfRoom` declines to start it.
// A stop asked for through `ui.StopRequested()` ends the run after the work
// in hand, with a report that says so. An error that ends the run passes to
// the caller, after the main window has been enabled again and the options
// file released; the closing box is then not shown.
mail::RunReport RunMigration(const RunRequest& request, RunState& state, mail::MigrationUi& ui);

}  // namespace app
