#include "app/run/MigrationRun.h"

#include <algorithm>
#include <exception>

#include "app/run/ErrorMessage.h"
#include "app/run/MigrationReportFile.h"
#include "app/run/ReportingUi.h"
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

namespace {

// True when the nearest part of `destFolder`'s path that exists is a folder
// below which the rest could be created. A drive that does not exist, or a
// file in the path, leaves nothing a run could create.
bool DestinationCanBeMade(const std::string& destFolder) {
  std::string folder = platform::AddTrailingSlash(platform::ExpandFileName(destFolder));
  while (!platform::FolderExists(folder)) {
    if (platform::IsRootFolder(folder)) return false;
    const std::string part = platform::RemoveTrailingSlash(folder);
    if (platform::FileExists(part)) return false;
    const std::string parent = platform::ExtractFilePath(part);
    // A path with no shorter folder left (a network name, say) is not there.
    if (parent.empty() || parent.size() >= folder.size()) return false;
    folder = parent;
  }
  return true;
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

namespace {

// Adds the run's section to the report file at the destination's root; the
// report then names the file, or tells why it could not be added to.
void KeepReport(const RunRequest& request, mail::RunReport& report, const std::string& ending) {
  const std::string path = MigrationReportPath(request.destFolder);
  const std::string failure =
      AppendMigrationReport(path, MigrationReportSection(request, report, ReportTimeNow(), ending));
  if (failure.empty()) {
    report.reportFile = path;
  } else {
    report.problems.push_back("The report could not be added to " + path + ": " + failure);
  }
}

}  // namespace

mail::RunReport RunMigration(const RunRequest& request, RunState& state,
                             mail::MigrationUi& frontEnd) {
  CheckRunFolders(request.sourceFolder, request.destFolder);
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
        mail::MigrateMail(
            source, dest,
            {state.ConvertSignatures, state.SourceMailDir, request.mailboxes, request.drives}, ui);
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
    } catch (...) {
      // The run ends here; its report file still tells how far it got.
      const std::exception_ptr error = std::current_exception();
      try {
        KeepReport(request, report, "The migration ended with an error: " + ErrorMessageOf(error));
      } catch (...) {
        // The error that ended the run is the one passed on.
      }
      std::rethrow_exception(error);
    }
  }
  const char* const ending = report.stopped ? "Migration stopped." : "Migration completed!";
  KeepReport(request, report, ending);
  ui.ShowCompletion(ending, "Done", report);
  return report;
}

}  // namespace app
