#include "app/run/MigrationRun.h"

#include "app/run/DestinationWritable.h"
#include "app/run/ReportingUi.h"
#include "app/run/RestartMark.h"

#include <algorithm>

#include "contacts/ContactsMigration.h"
#include "mail/MailMigration.h"
#include "mail/MigrationUi.h"
#include "mail/RunStopped.h"
#include "platform/Files.h"
#include "platform/FolderInUseLock.h"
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

namespace {

// True when the nearest part of `destFolder`'s path that exists is a folder
// below which the rest could be created. A drive that does not exist, or a
// file in the path, leaves nothing a run could create.
bool DestinationCanBeMade(const std::string& destFolder) {
  return !NearestExistingFolder(destFolder).empty();
}

}  // namespace

void CheckRunFolders(const std::string& sourceFolder, const std::string& destFolder) {
  const std::string source = platform::AddTrailingSlash(sourceFolder);
  if (!platform::FolderExists(source)) {
    throw ERunRefused(platform::FormatMessage("The folder %s does not exist.", sourceFolder));
  }
  if (!platform::FileExists(source + "TR35_Options.ini") &&
      !platform::FileExists(source + "TR35_Accounts.ini")) {
    throw ERunRefused(
        platform::FormatMessage("The folder %s is not a Torvane 3.5 installation: it holds neither "
                                "\"TR35_Options.ini\" nor \"TR35_Accounts.ini\".",
                                sourceFolder));
  }
  if (!DestinationCanBeMade(destFolder)) {
    throw ERunRefused(platform::FormatMessage(
        "The destination folder %s cannot be created: its drive, or a folder or file on its "
        "path, is missing or is not a folder.",
        destFolder));
  }
  if (platform::IsSameOrInside(destFolder, sourceFolder)) {
    throw ERunRefused(platform::FormatMessage(
        "The destination folder %s is the source folder or lies inside it; nothing may be "
        "written into the Torvane 3.5 installation.",
        destFolder));
  }
  if (const std::string problem = DestinationWriteProblem(destFolder); !problem.empty()) {
    throw ERunRefused(problem);
  }
}

void CreateDestinationSkeleton(const std::string& destFolder,
                               const std::function<void(const std::string&)>& onProblem) {
  const auto create = [&onProblem](const std::string& folder) {
    // A folder that exists already is what was wanted.
    if (!platform::CreateFolder(folder) && !platform::FolderExists(folder) && onProblem) {
      onProblem(platform::FolderFailedText(folder));
    }
  };
  create(platform::RemoveTrailingSlash(destFolder));
  for (const char* name : {"Mail", "Contacts", "Signatures", "Temp"}) create(destFolder + name);
}

void TakeDestination(const std::string& destFolder, platform::FolderInUseLock& lock) {
  const std::string folder = platform::RemoveTrailingSlash(destFolder);
  // The folder has to exist to be held; one that exists already is held by
  // whoever made it, or by nobody.
  platform::CreateFolder(folder);
  if (!platform::FolderExists(folder)) return;  // the skeleton reports it
  if (lock.TryTake(folder) == platform::FolderInUseLock::Result::InUse) {
    throw ERunRefused(platform::FormatMessage(
        "The destination %s is in use by another migration; run this one again when that one "
        "has ended.",
        destFolder));
  }
}

mail::RunReport RunMigration(const RunRequest& request, RunState& state,
                             mail::MigrationUi& frontEnd) {
  CheckRunFolders(request.sourceFolder, request.destFolder);
  // One run at a time per destination: a second one would interleave its
  // mailboxes and its "Mailboxes.txt" with this one's.
  platform::FolderInUseLock destinationLock;
  TakeDestination(request.destFolder, destinationLock);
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

  const auto reportProblem = [&ui](const std::string& text) { ui.ProblemReported(text); };
  CreateDestinationSkeleton(dest, reportProblem);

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
        mail::MailboxOptions mailboxes = request.mailboxes;
        // A restart is marked until it has reached its end, so that a run
        // after it was stopped or killed takes it up again.
        if (mailboxes.restart) {
          MarkRestart(dest, source);
        } else {
          mailboxes.restartChanged = RestartMarked(dest, source);
        }
        mail::MigrateMail(source, dest,
                          {state.ConvertSignatures, state.SourceMailDir, mailboxes, request.drives},
                          ui);
        if (mailboxes.restart || mailboxes.restartChanged) ClearRestartMark(dest);
        checkStop();
      }
      if (state.ConvertAddressBook) {
        contacts::MigrateContacts(source, dest, state.SourceContactsDir, reportProblem);
        checkStop();
      }
      if (state.ConvertSignatures) {
        contacts::MigrateSignatures(source, dest, state.SourceSignaturesDir, *state.OptionsIni,
                                    reportProblem);
      }
    } catch (const mail::RunStopped&) {
      report.stopped = true;
    }
  }
  // Everything is written: the box that follows may stay open a long time.
  destinationLock.Release();
  ui.ShowCompletion(report.stopped ? "Migration stopped." : "Migration completed!", "Done", report);
  return report;
}

}  // namespace app
