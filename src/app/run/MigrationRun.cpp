#include "app/run/MigrationRun.h"

#include <algorithm>
#include <exception>
#include <string_view>

#include "app/run/DestinationWritable.h"
#include "app/run/ErrorMessage.h"
#include "app/run/MigrationReportFile.h"
#include "app/run/ReportingUi.h"
#include "app/run/RestartMark.h"
#include "contacts/ContactsMigration.h"
#include "mail/ConvertedFiles.h"
#include "mail/MailMigration.h"
#include "mail/MigrationUi.h"
#include "mail/RunStopped.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderInUseLock.h"
#include "platform/FolderText.h"
#include "platform/OsErrors.h"

namespace app {

namespace {

// Gives the main window back and releases the options file however the run ends.
class RunScope {
 public:
  RunScope(RunState& state, mail::MigrationUi& ui) : state_(state), ui_(ui) {}
  // Also runs while an exception leaves the scope. OptionsIni is null afterwards, while the other
  // fields of the state stay readable.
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

mail::MailboxOptions MailboxOptionsOf(const RunRequest& request) {
  mail::MailboxOptions options = request.mailboxes;
  options.env = request.env;
  return options;
}

// Expects sourceFolder with its trailing delimiter, since the default is built by joining. With
// source "C:\V35\" and key "Mail", a missing entry gives "C:\V35\Mail\", and an entry
// "$APPDIR\Post" gives "C:\V35\Post\"; the slash is taken off the replacement so that it is not
// doubled.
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

std::string FindLocation(const std::string& resolved, const std::string& sourceFolder,
                         const std::vector<mail::DriveMapping>& drives) {
  if (resolved.empty()) return {};
  if (platform::FolderExists(resolved)) return resolved;
  // A full path inside the installation is of this machine. (On POSIX a path
  // with a drive letter is no full path, whatever the current folder is.)
  if (platform::IsFullPath(resolved) && platform::IsSameOrInside(resolved, sourceFolder)) return {};
  const mail::AttachmentLookup::Found found =
      mail::AttachmentLookup(sourceFolder, drives).FindFolder(resolved);
  if (found.way == mail::AttachmentLookup::Way::NotFound) return {};
  return platform::AddTrailingSlash(found.path);
}

std::string MissingLocationText(const std::string& key, const std::string& resolved) {
  std::string kind = key;
  for (char& c : kind) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (resolved.empty()) {
    return "No " + kind + " folder is named: the key " + key +
           " of [Locations] in TR35_Options.ini is empty.";
  }
  return "The " + kind + " folder " + resolved + " does not exist.";
}

namespace {

// Why a run could not make `destFolder`, in words its user understands;
// empty when it can. A run makes the destination itself, not the folders
// above it: the folder that holds it must be there.
std::string DestinationRefusal(const std::string& destFolder) {
  const std::string folder = platform::AddTrailingSlash(platform::ExpandFileName(destFolder));
  // The longest folder a run makes in it is "Signatures".
  const std::size_t longest = folder.size() + std::string_view("Signatures").size();
  if (longest > platform::MaxFolderPathLength()) {
    return platform::FormatMessage("its path is too long for this system (at most %d characters)",
                                   static_cast<int64_t>(platform::MaxFolderPathLength() -
                                                        std::string_view("Signatures\\").size()));
  }
  if (platform::FolderExists(folder)) return {};
  if (platform::IsRootFolder(folder)) return "its drive does not exist";
  const std::string path = platform::RemoveTrailingSlash(folder);
  if (platform::FileExists(path)) return "a file of that name stands in its place";
  const std::string parent = platform::ExtractFilePath(path);
  // A path with no shorter folder left (a network name, say) is not there.
  if (parent.empty() || parent.size() >= folder.size()) return "its place does not exist";
  if (platform::FolderExists(parent)) return {};
  const std::string holder = platform::RemoveTrailingSlash(parent);
  if (platform::FileExists(holder)) {
    return platform::FormatMessage("%s, which would hold it, is a file, not a folder", holder);
  }
  return platform::FormatMessage("the folder %s, which would hold it, does not exist", holder);
}

}  // namespace

void CheckRunFolders(const std::string& sourceFolder, const std::string& destFolder,
                     platform::Env& env) {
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
  if (const std::string refusal = DestinationRefusal(destFolder); !refusal.empty()) {
    throw ERunRefused(
        platform::FormatMessage("The destination folder %s cannot be created: ", destFolder) +
        refusal + ".");
  }
  if (platform::IsSameOrInside(destFolder, sourceFolder)) {
    throw ERunRefused(platform::FormatMessage(
        "The destination folder %s is the source folder or lies inside it; nothing may be "
        "written into the Torvane 3.5 installation.",
        destFolder));
  }
  if (const std::string problem = DestinationWriteProblem(destFolder, env); !problem.empty()) {
    throw ERunRefused(problem);
  }
}

void CreateDestinationSkeleton(const std::string& destFolder,
                               const std::function<void(const std::string&)>& onProblem) {
  const auto create = [&onProblem](const std::string& folder) {
    // A folder that exists already is what was wanted.
    if (platform::CreateFolder(folder)) return;
    const int error = platform::LastOsError();
    if (!platform::FolderExists(folder) && onProblem) {
      onProblem(platform::FolderFailedText(folder, error));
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
  const std::string failure = AppendMigrationReport(
      path, MigrationReportSection(request, report, ReportTimeNow(), ending), *request.env);
  if (failure.empty()) {
    report.reportFile = path;
  } else {
    report.problems.push_back("The report could not be added to " + path + ": " + failure);
  }
}

}  // namespace

void TakeDestination(const std::string& destFolder, platform::FolderInUseLock& lock,
                     platform::Env& env) {
  const std::string folder = platform::RemoveTrailingSlash(destFolder);
  // The folder has to exist to be held; one that exists already is held by
  // whoever made it, or by nobody.
  platform::CreateFolder(folder);
  if (!platform::FolderExists(folder)) return;  // the skeleton reports it
  if (env.TakeFolderLock(lock, folder) == platform::FolderInUseLock::Result::InUse) {
    throw ERunRefused(platform::FormatMessage(
        "The destination %s is in use by another migration; run this one again when that one "
        "has ended.",
        destFolder));
  }
}

RunRoom MeasureRunRoom(const RunRequest& request, const RunState& state) {
  int64_t bytes = 0;
  int64_t largest = 0;
  const auto add = [&](bool selected, const std::string& folder) {
    if (selected && !folder.empty()) AddFolderBytes(folder, bytes, largest);
  };
  add(state.ConvertMail, state.SourceMailDir);
  add(state.ConvertAddressBook, state.SourceContactsDir);
  add(state.ConvertSignatures, state.SourceSignaturesDir);
  return MeasureRoom(bytes, largest, request.destFolder, *request.env);
}

namespace {

// Raises ERunRefused before anything is written when the run would not fit
// and the front end does not want it to start all the same.
void RefuseShortOfRoom(const RunRequest& request, RunState& state, mail::MigrationUi& ui) {
  const std::string text = ShortOfRoomText(MeasureRunRoom(request, state));
  if (text.empty() || ui.StartShortOfRoom(text)) return;
  state.OptionsIni.reset();  // released, as at the end of a run
  throw ERunRefused(text);
}

}  // namespace

mail::RunReport RunMigration(const RunRequest& request, RunState& state,
                             mail::MigrationUi& frontEnd) {
  CheckRunFolders(request.sourceFolder, request.destFolder, *request.env);
  platform::Env& env = *request.env;
  mail::RunReport report;
  ReportingUi ui(frontEnd, report);
  const std::string source = platform::AddTrailingSlash(request.sourceFolder);
  const std::string dest = platform::AddTrailingSlash(request.destFolder);

  state.ConvertMail = request.convertMail;
  state.ConvertAddressBook = request.convertAddressBook;
  state.ConvertSignatures = request.convertSignatures;
  state.OptionsIni = std::make_unique<platform::IniFile>(source + "TR35_Options.ini", env);
  // A location that is not there is a failure of the conversion that reads it.
  std::vector<std::string> missingLocations;
  const auto locate = [&](const std::string& key, bool read) {
    const std::string resolved = ResolveLocation(*state.OptionsIni, source, key);
    const std::string found = FindLocation(resolved, source, request.drives);
    if (!found.empty()) return found;
    if (read) missingLocations.push_back(MissingLocationText(key, resolved));
    return resolved;
  };
  state.SourceMailDir = locate("Mail", state.ConvertMail);
  state.SourceContactsDir = locate("Contacts", state.ConvertAddressBook);
  state.SourceSignaturesDir = locate("Signatures", state.ConvertSignatures);

  RefuseShortOfRoom(request, state, ui);
  // One run at a time per destination: a second one would interleave its
  // mailboxes and its "Mailboxes.txt" with this one's.
  platform::FolderInUseLock destinationLock;
  try {
    TakeDestination(request.destFolder, destinationLock, env);
  } catch (...) {
    state.OptionsIni.reset();  // released, as at the end of a run
    throw;
  }

  const auto reportProblem = [&ui](const std::string& text) { ui.ProblemReported(text); };
  for (const std::string& text : missingLocations) reportProblem(text);
  CreateDestinationSkeleton(dest, reportProblem);
  mail::ConvertedFiles converted(dest, request.overwriteChanged, env);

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
        mail::MailboxOptions mailboxes = MailboxOptionsOf(request);
        // A restart is marked until it has reached its end, so that a run
        // after it was stopped or killed takes it up again.
        if (mailboxes.restart) {
          MarkRestart(dest, source, env);
        } else {
          mailboxes.restartChanged = RestartMarked(dest, source, env);
        }
        mail::MigrateMail(
            source, dest,
            {state.ConvertSignatures, state.SourceMailDir, mailboxes, request.drives, &converted},
            ui);
        if (mailboxes.restart || mailboxes.restartChanged) ClearRestartMark(dest);
        checkStop();
      }
      if (state.ConvertAddressBook) {
        contacts::MigrateContacts(source, dest, state.SourceContactsDir, reportProblem, env,
                                  &converted);
        checkStop();
      }
      if (state.ConvertSignatures) {
        contacts::MigrateSignatures(source, dest, state.SourceSignaturesDir, *state.OptionsIni,
                                    reportProblem, env, &converted);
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
  report.keptFiles = converted.KeptFiles();
  if (!converted.Save()) {
    ui.ProblemReported("Unable to write to " + dest + mail::kConvertedFilesName +
                       ": the files written by this run may be taken for changed ones later.");
  }
  const char* const ending = report.stopped ? "Migration stopped." : "Migration completed!";
  // Added while the destination is held, so that no other run's section crosses it.
  KeepReport(request, report, ending);
  // Everything is written: the box that follows may stay open a long time.
  destinationLock.Release();
  ui.ShowCompletion(ending, "Done", report);
  return report;
}

}  // namespace app
