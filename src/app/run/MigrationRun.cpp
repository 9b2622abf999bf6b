#include "app/run/MigrationRun.h"

#include "app/run/ReportingUi.h"

#include <algorithm>

#include "contacts/ContactsMigration.h"
#include "mail/MailMigration.h"
#include "mail/MigrationUi.h"
#include "mail/RunStopped.h"
#include "platform/Files.h"
#include "platform/FolderText.h"

namespace app {

namespace {

// Gives the main window back and releases the options file however the run ends.
class RunScope {
 public:
  RunScope(RunState& state, mail::MigrationUi& ui) : state_(state), ui_(ui) {}
  ~RunScope() {
    ui_.SetMainWindowEnabled(true);
    state_.OptionsIni.reset();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  RunState& state_;
  mail::MigrationUi& ui_;
};

}  // namespace

std::string ResolveLocation(const platform::IniFile& optionsIni, const std::string& sourceFolder,
                            const std::string& key) {
  std::string value =
      optionsIni.ReadString("Locations", key, sourceFolder + key + platform::kPathDelimiter);
  value = platform::ReplaceAll(value, "$APPDIR", platform::RemoveTrailingSlash(sourceFolder));
  if (platform::kPathDelimiter != '\\') {
    // An installation copied from Windows writes its locations with backslashes.
    std::replace(value.begin(), value.end(), '\\', platform::kPathDelimiter);
  }
  return platform::AddTrailingSlash(value);
}

void CreateDestinationSkeleton(const std::string& destFolder) {
  platform::CreateFolder(destFolder);
  for (const char* name : {"Mail", "Contacts", "Signatures", "Temp"}) {
    platform::CreateFolder(destFolder + name);
  }
}

mail::RunReport RunMigration(const RunRequest& request, RunState& state,
                             mail::MigrationUi& frontEnd) {
  mail::RunReport report;
  ReportingUi ui(frontEnd, report);
  const std::string source = platform::AddTrailingSlash(request.sourceFolder);
  const std::string dest = platform::AddTrailingSlash(request.destFolder);

  state.ConvertMail = request.convertMail;
  state.ConvertAddressBook = request.convertAddressBook;
  state.ConvertSignatures = request.convertSignatures;
  state.OptionsIni = std::make_unique<platform::IniFile>(source + "TR35_Options.ini");
  state.SourceMailDir = ResolveLocation(*state.OptionsIni, source, "Mail");
  state.SourceContactsDir = ResolveLocation(*state.OptionsIni, source, "Contacts");
  state.SourceSignaturesDir = ResolveLocation(*state.OptionsIni, source, "Signatures");

  CreateDestinationSkeleton(dest);

  {
    RunScope scope(state, ui);
    ui.SetMainWindowEnabled(false);
    try {
      // A stop asked for between the steps ends the run before the next one.
      const auto checkStop = [&ui] {
        if (ui.StopRequested()) throw mail::RunStopped();
      };
      checkStop();
      if (state.ConvertMail) {
        mail::MigrateMail(source, dest,
                          {state.ConvertSignatures, state.SourceMailDir, request.mailboxes}, ui);
        checkStop();
      }
      if (state.ConvertAddressBook) {
        contacts::MigrateContacts(source, dest, state.SourceContactsDir);
        checkStop();
      }
      if (state.ConvertSignatures) {
        contacts::MigrateSignatures(source, dest, state.SourceSignaturesDir, *state.OptionsIni);
      }
    } catch (const mail::RunStopped&) {
      report.stopped = true;
    }
  }
  ui.ShowCompletion(report.stopped ? "Migration stopped." : "Migration completed!", "Done", report);
  return report;
}

}  // namespace app
