// One migration run: resolves the source locations from "TR35_Options.ini",
// creates the destination skeleton and calls the selected conversions in
// order, then reports "Migration completed!". Front ends build a
// `RunRequest` from their controls and call `RunMigration`.
#pragma once

#include <memory>
#include <string>

#include "mail/MailboxConversion.h"
#include "mail/RunReport.h"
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

// The location of one key of section "Locations" ("Mail", "Contacts" or
// "Signatures"): the value with "$APPDIR" replaced by the source folder,
// ending in the separator unless empty. `sourceFolder` ends in the separator.
std::string ResolveLocation(const platform::IniFile& optionsIni, const std::string& sourceFolder,
                            const std::string& key);

// Creates the destination folder and its "Mail", "Contacts", "Signatures" and
// "Temp" folders, passing over any that cannot be created.
void CreateDestinationSkeleton(const std::string& destFolder);

// Performs one run and returns its report, which the closing box has shown.
// A stop asked for through `ui.StopRequested()` ends the run after the work
// in hand, with a report that says so. An error that ends the run passes to
// the caller, after the main window has been enabled again and the options
// file released; the closing box is then not shown.
mail::RunReport RunMigration(const RunRequest& request, RunState& state, mail::MigrationUi& ui);

}  // namespace app
