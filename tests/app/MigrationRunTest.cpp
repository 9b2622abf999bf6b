#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "app/run/MigrationRun.h"
#include "mail/MailMigration.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderInUseLock.h"
#include "platform/IniFile.h"
#include "platform/OsErrors.h"
#include "qdb/QDB.h"
#include "support/FaultInjectionEnv.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "support/WrittenMailboxes.h"

namespace {

using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

constexpr char kSep = platform::kPathDelimiter;

struct LocationCase {
  const char* description;
  std::string optionsFile;  // contents of TR35_Options.ini; no file when empty
  std::string expectedMail;
};

// Pins how a location is read from the options file. A missing file or key falls back to the Mail
// folder under the source, while a key that is present but empty gives an empty string, without
// even a separator. Otherwise "$APPDIR" is replaced wherever it occurs, in that exact case only,
// and the result ends in one added separator unless it already has one.
TEST(MigrationRun, ResolvesTheMailLocation) {
  TempFolder temp;
  const std::string source = temp / NativePath("Old35/");
  const std::string stem = temp / "Old35";  // what "$APPDIR" stands for
  testing_support::MakeFolders(source);
  // An absolute location in the platform's own form.
  const std::string absolute = NativePath(kSep == '/' ? "/srv/mail" : "C:/srv/mail");
  // In the last case the value holds two backslashes: the token becomes the stem, both separators
  // are kept, and the result is the stem, two separators, "Boxes" and a final separator. The first
  // separator is the one already at the end of source, hence source + kSep.
  const LocationCase cases[] = {
      {"no options file", "", source + "Mail" + kSep},
      {"key missing", "[Locations]\r\nContacts=x\r\n", source + "Mail" + kSep},
      {"token and Windows separators", "[Locations]\r\nMail=$APPDIR\\Mail\r\n",
       source + "Mail" + kSep},
      // The "/" written in the value is kept; only the final separator is the platform's.
      {"token written twice", "[Locations]\r\nMail=$APPDIR/a$APPDIR\r\n",
       stem + "/a" + stem + kSep},
      {"token in lower case stays", "[Locations]\r\nMail=$appdir/Boxes\r\n",
       std::string("$appdir/Boxes") + kSep},
      {"absolute with separator", "[Locations]\r\nMail=" + absolute + kSep + "\r\n",
       absolute + kSep},
      {"absolute without separator", "[Locations]\r\nMail=" + absolute + "\r\n", absolute + kSep},
      {"present but empty", "[Locations]\r\nMail=\r\n", ""},
      {"double backslash of a copied installation", "[Locations]\r\nMail=$APPDIR\\\\Boxes\r\n",
       source + kSep + "Boxes" + kSep},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.description);
    // The cases share one folder, so the options file of the previous case has to go first, or a
    // case without a file would read the old one.
    platform::DeleteFile(source + "TR35_Options.ini");
    if (!c.optionsFile.empty()) WriteFile(source + "TR35_Options.ini", c.optionsFile);
    const platform::IniFile options(source + "TR35_Options.ini");
    EXPECT_EQ(app::ResolveLocation(options, source, "Mail"), c.expectedMail);
  }
}

// The source folder is itself called "$APPDIR", so the text put in place of the token contains the
// token again. Searching the result once more would insert the path a second time, or without end.
TEST(MigrationRun, TokenInsideTheSourcePathIsNotSearchedAgain) {
  TempFolder temp;
  const std::string source = temp / NativePath("$APPDIR/");
  testing_support::MakeFolders(source);
  WriteFile(source + "TR35_Options.ini", "[Locations]\r\nMail=$APPDIR\\Mail\r\n");
  const platform::IniFile options(source + "TR35_Options.ini");
  EXPECT_EQ(app::ResolveLocation(options, source, "Mail"), source + "Mail" + kSep);
}

// The token stands for the source without its final separator. The "|" marks where the replaced
// text ends: "Old35//" loses one separator, which leaves "Old35/|", and the closing separator is
// added after it.
TEST(MigrationRun, SourceEndingInTwoSeparatorsLosesOnlyOne) {
  TempFolder temp;
  const std::string source = temp / NativePath("Old35//");
  testing_support::MakeFolders(source);
  WriteFile(source + "TR35_Options.ini", "[Locations]\r\nMail=$APPDIR|\r\n");
  const platform::IniFile options(source + "TR35_Options.ini");
  EXPECT_EQ(app::ResolveLocation(options, source, "Mail"), temp / NativePath("Old35/|/"));
}

// A location of the old machine is found as attachment files are: through
// the drive mappings, then by the longest tail of its path below the source.
TEST(MigrationRun, FindsALocationOfTheOldMachine) {
  TempFolder temp;
  const std::string source = temp / NativePath("Old35/");
  const std::string drive = temp / "d";
  for (const char* folder : {"Old35/Mail", "Old35/Torvane/Boxes", "d/TorvaneMail", "d/Mail"}) {
    testing_support::MakeFolders(temp / NativePath(folder));
  }
  const std::vector<mail::DriveMapping> drives = {{'D', drive}};
  struct Case {
    std::string resolved;  // as ResolveLocation gives it
    std::string found;     // empty: none exists
  };
  const Case cases[] = {
      {source + "Mail" + kSep, source + "Mail" + kSep},
      {source + "Mial" + kSep, ""},
      // A path inside the installation is of this machine: taken as written only.
      {source + NativePath("Old/Mail/"), ""},
      {NativePath("D:/TorvaneMail/"), drive + kSep + "TorvaneMail" + kSep},
      {NativePath("d:/TorvaneMail/"), drive + kSep + "TorvaneMail" + kSep},
      // Not on the mapped drive: the longest tail below the source.
      {NativePath("D:/Program Files/Torvane/Boxes/"), source + NativePath("Torvane/Boxes/")},
      {NativePath("C:/Program Files/Torvane/Mail/"), source + "Mail" + kSep},
      {NativePath("C:/TorvaneMail/"), ""},  // no mapping for C:
      {NativePath("E:/Gone/"), ""},
      {NativePath("C:/x/../../Mail/"), source + "Mail" + kSep},
      // Relative: below the source folder.
      {NativePath("Torvane/Boxes/"), source + NativePath("Torvane/Boxes/")},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolved);
    EXPECT_EQ(app::FindLocation(c.resolved, source, drives), c.found);
  }
}

TEST(MigrationRun, NoBoxTickedStillCreatesTheSkeletonAndCompletes) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src");
  WriteFile(temp / "src/TR35_Accounts.ini", "");
  testing_support::ScriptedUi ui;
  app::RunState state;
  const app::RunRequest request{temp / "src", temp / "dest", false, false, false, {}, {}};
  for (int run = 0; run < 2; ++run) {  // a second run accepts the existing folders
    app::RunMigration(request, state, ui);
    for (const char* folder : {"Mail", "Contacts", "Signatures", "Temp"}) {
      EXPECT_TRUE(platform::FolderExists(temp / "dest/" + folder)) << folder;
    }
    EXPECT_EQ(ui.log.back(), "box Done: Migration completed!");
  }
  // Empty folders, and the report file that tells of both runs.
  EXPECT_EQ(testing_support::ListTree(temp / "dest"), "Migration report.txt\n");
  EXPECT_EQ(state.SourceMailDir, temp / NativePath("src/Mail/"));
  EXPECT_EQ(state.OptionsIni, nullptr);
  EXPECT_TRUE(ui.mainWindowEnabled);
}

struct FolderCase {
  // Also selects the folder that a refusal must name: a description starting with "destination"
  // expects the destination path in the message, any other expects the source path. A new refused
  // case has to be worded accordingly.
  const char* description;
  std::string source;
  std::string dest;
  bool refused;
};

#ifdef _WIN32
// A drive letter no drive of this system has.
std::string MissingDrive() {
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    const std::string drive = std::string(1, letter) + ":";
    // The trailing backslash asks for the root of the drive; a bare "Z:" would mean the current
    // folder on it.
    if (!platform::FolderExists(drive + "\\")) return drive;
  }
  return "A:";
}
#endif

TEST(MigrationRun, RefusesFoldersBeforeWritingAnything) {
  TempFolder temp;
  testing_support::MakeFolders(temp / NativePath("inst/Mail"));
  WriteFile(temp / "inst/TR35_Accounts.ini", "[Work]\r\n");
  testing_support::MakeFolders(temp / "opts");
  WriteFile(temp / "opts/TR35_Options.ini", "");
  testing_support::MakeFolders(temp / "empty");
  WriteFile(temp / "empty/TR35_Options.ini.bak", "");
  const std::string inst = temp / "inst";
  const FolderCase cases[] = {
      {"missing source", temp / "nothing", temp / "out", true},
      {"folder without either settings file", temp / "empty", temp / "out", true},
      {"a file as the source", temp / "opts/TR35_Options.ini", temp / "out", true},
      {"options file alone is enough", temp / "opts", temp / "out", false},
      {"destination is the source", inst, inst, true},
      {"destination is the source with a separator", inst, inst + kSep, true},
      {"destination reached through ..", inst, temp / NativePath("out/../inst/"), true},
      {"destination inside the source", inst, temp / NativePath("inst/Mail/new"), true},
      {"destination deep inside, not yet there", inst, temp / NativePath("inst/a/b/c"), true},
      {"destination that holds the source", inst, temp.Path(), false},
      {"sibling sharing the name's start", inst, temp / "inst2", false},
      // A run makes the destination, not the folders above it.
      {"destination below missing folders", inst, temp / NativePath("new/a/b"), true},
      {"destination in a folder that exists", inst, temp / NativePath("empty/out"), false},
      // Too long for the system to make "Signatures" in it.
      {"destination path too long", inst,
       temp / std::string(platform::MaxFolderPathLength() - temp.Path().size(), 'x'), true},
      {"destination below a file", inst, temp / NativePath("opts/TR35_Options.ini/out"), true},
      {"destination that is a file", inst, temp / NativePath("opts/TR35_Options.ini"), true},
#ifdef _WIN32
      {"destination on a drive that does not exist", inst, MissingDrive() + "\\TR36", true},
#endif
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.description);
    const std::string before = testing_support::ListTree(temp.Path());
    testing_support::ScriptedUi ui;
    app::RunState state;
    if (c.refused) {
      try {
        app::RunMigration({c.source, c.dest, true, true, true, {}, {}}, state, ui);
        ADD_FAILURE() << "not refused";
      } catch (const app::ERunRefused& refused) {
        // The message names the folder in question.
        const std::string& named =
            std::string(c.description).find("destination") == 0 ? c.dest : c.source;
        EXPECT_NE(std::string(refused.what()).find(named), std::string::npos) << refused.what();
      }
      EXPECT_TRUE(ui.log.empty());
      EXPECT_EQ(testing_support::ListTree(temp.Path()), before);
      EXPECT_FALSE(platform::FolderExists(temp / "out"));
    } else {
      EXPECT_NO_THROW(app::CheckRunFolders(c.source, c.dest));
    }
  }
#ifndef _WIN32
  // Another name for the source is the source.
  ASSERT_EQ(::symlink(inst.c_str(), (temp / "alias").c_str()), 0);
  EXPECT_THROW(app::CheckRunFolders(inst, temp / NativePath("alias/new")), app::ERunRefused);
  EXPECT_THROW(app::CheckRunFolders(temp / "alias", inst), app::ERunRefused);
#endif
}

TEST(MigrationRun, ADestinationHeldByAnotherRunIsRefusedBeforeAnythingIsWritten) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src/Mail");
  WriteFile(temp / "src/TR35_Accounts.ini", "[Work]\r\n");
  testing_support::MakeFolders(temp / "dest");
  const app::RunRequest request{temp / "src", temp / "dest", true, true, true, {}, {}};
  {
    // Another run holds the destination, named another way.
    platform::FolderInUseLock other;
    ASSERT_EQ(other.TryTake(temp / NativePath("src/../dest")),
              platform::FolderInUseLock::Result::Taken);
    testing_support::ScriptedUi ui;
    app::RunState state;
    try {
      app::RunMigration(request, state, ui);
      ADD_FAILURE() << "not refused";
    } catch (const app::ERunRefused& refused) {
      EXPECT_EQ(std::string(refused.what()),
                "The destination " + temp / "dest" +
                    " is in use by another migration; run this one again when that one has "
                    "ended.");
    }
    EXPECT_TRUE(ui.log.empty());
#ifdef _WIN32
    // Only the holder's own lock file, which goes when it lets go.
    EXPECT_EQ(testing_support::ListTree(temp / "dest"), "vi36dova-in-use.lock\n");
#else
    EXPECT_EQ(testing_support::ListTree(temp / "dest"), "");
#endif
  }
  // Once it has let go the run goes ahead, and its own hold ends with it.
  testing_support::ScriptedUi ui;
  app::RunState state;
  EXPECT_NO_THROW(app::RunMigration(request, state, ui));
  platform::FolderInUseLock after;
  EXPECT_EQ(after.TryTake(temp / "dest"), platform::FolderInUseLock::Result::Taken);
}

// The destination is taken through the request's Env: where the Env cannot
// lock it (as on a file system without locks) the run goes on without the
// lock, even beside a holder it cannot see.
TEST(MigrationRun, ADestinationThatCannotBeLockedIsConvertedWithoutTheLock) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src/Mail");
  WriteFile(temp / "src/TR35_Accounts.ini", "[Work]\r\n");
  testing_support::MakeFolders(temp / "dest");
  platform::FolderInUseLock other;
  ASSERT_EQ(other.TryTake(temp / "dest"), platform::FolderInUseLock::Result::Taken);
  testing_support::FaultInjectionEnv env;
  env.Refuse(temp / "dest", testing_support::FaultInjectionEnv::Refused::Reading);
  app::RunRequest request{temp / "src", temp / "dest", true, true, true, {}, {}};
  request.env = &env;
  testing_support::ScriptedUi ui;
  app::RunState state;
  EXPECT_NO_THROW(app::RunMigration(request, state, ui));
  EXPECT_TRUE(platform::FileExists(temp / NativePath("dest/Mail/Work/Settings.ini")));
}

// Whether the destination can be written is asked through the request's Env:
// a folder it lets no file into (as a missing permission would for any user
// but root) refuses the run, with the folder named, before anything is written.
TEST(MigrationRun, ADestinationTheEnvLetsNoFileIntoIsRefused) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src/Mail");
  WriteFile(temp / "src/TR35_Accounts.ini", "[Work]\r\n");
  testing_support::MakeFolders(temp / "parent");
  const std::string denied =
      platform::OsErrorText(platform::OsErrorOf(platform::OsErrorKind::AccessDenied));
  struct Case {
    const char* dest;
    const char* refused;  // the folder no file may enter
    std::string says;
  };
  const Case cases[] = {
      {"parent", "parent/", "The destination folder " + temp / "parent" + " cannot be written"},
      {"parent/new", "parent/",
       "The destination folder " + temp / NativePath("parent/new") +
           " cannot be created: its folder " + temp / "parent" + " cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest);
    testing_support::FaultInjectionEnv env;
    env.Refuse(temp / NativePath(c.refused), testing_support::FaultInjectionEnv::Refused::Writing);
    app::RunRequest request{temp / "src", temp / NativePath(c.dest), true, true, true, {}, {}};
    request.env = &env;
    testing_support::ScriptedUi ui;
    app::RunState state;
    try {
      app::RunMigration(request, state, ui);
      ADD_FAILURE() << "not refused";
    } catch (const app::ERunRefused& refused) {
      EXPECT_EQ(std::string(refused.what()), c.says + ": " + denied + ".");
    }
    EXPECT_TRUE(ui.log.empty());
    EXPECT_EQ(testing_support::ListTree(temp / "parent"), "");
  }
}

TEST(MigrationRun, AnErrorEndsTheRunWithoutTheCompletionMessage) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src");
  WriteFile(temp / "src/TR35_Options.ini", "[Signatures]\r\nDefaultSig=a.sig\r\n");
  // A folder occupies the name of the file to be written, so writing the options fails on every
  // platform.
  testing_support::MakeFolders(temp / "dest/Options.ini");  // cannot be written
  testing_support::ScriptedUi ui;
  app::RunState state;
  const app::RunRequest request{temp / "src", temp / "dest", false, true, true, {}, {}};
  EXPECT_THROW(app::RunMigration(request, state, ui), platform::EIniFileError);
  EXPECT_TRUE(ui.Lines("box").empty());
  EXPECT_TRUE(ui.mainWindowEnabled);  // the window is usable again
  // The run must not leave the state pointing at the options file when an exception ends it.
  EXPECT_EQ(state.OptionsIni, nullptr);
}

TEST(MigrationRun, CallsTheConversionsInOrder) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  testing_support::ScriptedUi ui;
  app::RunState state;
  app::RunMigration({temp / "src", temp / "dest", true, true, true, {}, {}}, state, ui);
  // Asserted rather than expected, because reading the first, second and last entries of a shorter
  // log would be out of range.
  ASSERT_GE(ui.log.size(), 4u);
  EXPECT_EQ(ui.log.front(), "disable");
  EXPECT_EQ(ui.log[1],
            "progress " + temp / NativePath("src/") + " -> " + temp / NativePath("dest/"));
  EXPECT_EQ(ui.accountsOffered, (std::vector<std::string>{"Work", "Home", "Club"}));
  EXPECT_EQ(ui.log.back(), "box Done: Migration completed!");
  EXPECT_TRUE(platform::FileExists(temp / "dest/Mail/Work/Settings.ini"));
  EXPECT_TRUE(platform::FileExists(temp / "dest/Contacts.ini"));
  EXPECT_EQ(ReadFile(temp / "dest/Options.ini"), "[Signatures]\r\nDefaultSig=Work.sig\r\n");
  EXPECT_EQ(state.SourceSignaturesDir, temp / NativePath("src/Sigs/"));
}

}  // namespace

namespace {

// The 3.5 mailbox files below `folder`, as the walk finds them.
int MailboxesBelow(const std::string& folder) {
  int mailboxes = 0;
  mail::WalkMailFolder(folder, "/nowhere/",
                       {{}, [&mailboxes](const std::string&, const std::string&) { ++mailboxes; }});
  return mailboxes;
}

TEST(MigrationRun, ReportStatesWhatTheRunDid) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  testing_support::ScriptedUi ui;
  ui.givePassword = true;
  ui.password = "wrong";
  app::RunState state;
  const mail::RunReport report =
      app::RunMigration({temp / "src", temp / "dest", true, false, false, {}, {}}, state, ui);
  EXPECT_FALSE(report.stopped);
  EXPECT_EQ(report.destinationAccount, "Work");
  EXPECT_GT(report.mailboxesConverted, 0);
  EXPECT_GT(report.messagesConverted, report.mailboxesConverted);
  // The protected mailbox given a wrong password; the damaged one is
  // converted as far as it can be read, and said to be damaged.
  EXPECT_EQ(report.mailboxFailures.size(), 1u);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("Damaged.trm is damaged: 2 messages rescued"),
            std::string::npos)
      << report.problems[0];
  EXPECT_TRUE(report.HadFailures());
  ASSERT_FALSE(report.missingAttachments.empty());
  const std::vector<std::string> lines = mail::ReportLines(report, true);
  const auto has = [&lines](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  EXPECT_TRUE(has("Destination account: Work"));
  EXPECT_TRUE(has("Mailboxes failed: 1"));
  EXPECT_TRUE(has("  " + report.missingAttachments[0].first + " (1 message)"));
  EXPECT_FALSE(has("The migration was stopped before its end."));
  // The messages counted are those written, the ones a failed mailbox keeps included.
  EXPECT_EQ(report.messagesConverted,
            testing_support::ReadWrittenMailboxes(temp / NativePath("dest/")).items);
  EXPECT_EQ(report.MailboxesReached(), MailboxesBelow(temp / NativePath("src/Mail/")));
}

TEST(MigrationRun, StopEndsTheRunAfterTheMessageInHand) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  testing_support::ScriptedUi ui;
  // The damaged mailbox comes first: its two rescued messages, then one more.
  ui.stopAfterMessages = 3;
  app::RunState state;
  const mail::RunReport report =
      app::RunMigration({temp / "src", temp / "dest", true, true, true, {}, {}}, state, ui);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.messagesConverted, 3);
  EXPECT_EQ(ui.messagesStarted, 3);  // nothing further was converted
  EXPECT_EQ(ui.log.back(), "box Done: Migration stopped.");
  EXPECT_TRUE(ui.mainWindowEnabled);
  ASSERT_EQ(ui.Lines("stopped ").size(), 1u);
  EXPECT_FALSE(platform::FileExists(temp / "dest/Contacts.ini"));  // later steps never ran
  EXPECT_FALSE(platform::FileExists(temp / "dest/Options.ini"));
  // The mailbox cut short is a sound database holding its one message.
  const std::string line = ui.Lines("stopped ")[0];
  const std::string path = line.substr(8, line.rfind(" after ") - 8);
  qdb::TQDB mailbox;
  mailbox.SetReadOnly(true);
  mailbox.SetFileName(path);
  EXPECT_EQ(mailbox.Count(), 1);
  const std::vector<std::string> lines = mail::ReportLines(report, false);
  EXPECT_EQ(lines.front(), "The migration was stopped before its end.");
}

TEST(MigrationRun, ARerunReportsTheFilesItKeptAmongItsLinesAndNotAsFailures) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  testing_support::ScriptedUi ui;
  app::RunState state;
  const app::RunRequest request{temp / "src", temp / "dest", false, true, true, {}, {}};
  ASSERT_TRUE(app::RunMigration(request, state, ui).keptFiles.empty());
  const std::string signature = temp / NativePath("dest/Signatures/Work.sig");
  WriteFile(signature, "-- \r\nedited in 3.6\r\n");
  const mail::RunReport report = app::RunMigration(request, state, ui);
  const std::string said = signature + " changed since it was converted; kept";
  EXPECT_EQ(report.keptFiles, std::vector<std::string>{said});
  EXPECT_FALSE(report.HadFailures());
  // The line both front ends show, the window among its details.
  const std::vector<std::string> lines = mail::ReportLines(report, false);
  EXPECT_NE(std::find(lines.begin(), lines.end(), said), lines.end());
  EXPECT_EQ(ReadFile(signature), "-- \r\nedited in 3.6\r\n");
}

}  // namespace

namespace {

// Every file the run writes goes through the request's Env: where the Env
// lets no write through (a full disk, or a folder refused), no file appears,
// whatever the run then reports, and the installation read stays as it was.
// Each step is run on its own, as a failed step can end the run before the next.
TEST(MigrationRun, WritesEveryFileThroughTheRequestsEnv) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  const std::string sourceBefore = testing_support::ListTree(temp / "src");
  struct Case {
    const char* step;
    bool mail, addressBook, signatures;
    int accountChoice;    // -1: the mail goes to no account, straight into "Mail"
    const char* refused;  // a folder of the destination no write may enter; none: a full disk
    const char* writtenWithRoom;
    const char* writtenWhenRefused;
  };
  const Case cases[] = {
      {"account settings", true, false, false, 0, nullptr, "Mail/Work/Settings.ini", ""},
      // The mailboxes read their sources through working files of their own,
      // which a full disk would fail first: only the destination is refused.
      // The root's files, the report file among them, are not refused.
      {"mailboxes", true, false, false, -1, "Mail/", "Mail/Inbox.kmx",
       "Mailboxes.txt\nMigration report.txt\n"},
      {"address book", false, true, false, 0, nullptr, "Contacts.ini", ""},
      {"signatures", false, false, true, 0, nullptr, "Options.ini", ""},
  };
  int run = 0;
  for (const Case& c : cases) {
    for (const bool faulty : {false, true}) {
      SCOPED_TRACE(std::string(c.step) + (faulty ? ", no write let through" : ", room"));
      const std::string dest = temp / ("dest" + std::to_string(run++));
      testing_support::FaultInjectionEnv env;
      if (faulty && c.refused == nullptr) env.FillDisk();
      if (faulty && c.refused != nullptr) {
        env.Refuse(dest + kSep + NativePath(c.refused),
                   testing_support::FaultInjectionEnv::Refused::Writing);
      }
      testing_support::ScriptedUi ui;
      ui.accountChoice = c.accountChoice;
      app::RunState state;
      app::RunRequest request{temp / "src", dest, c.mail, c.addressBook, c.signatures, {}, {}};
      request.env = &env;
      try {
        app::RunMigration(request, state, ui);
      } catch (const platform::Exception&) {
        // A write that must succeed (the list of mailboxes) ends the run.
      }
      const std::string written = testing_support::ListTree(dest);
      if (faulty) {
        EXPECT_EQ(written, c.writtenWhenRefused);
        if (c.refused == nullptr) EXPECT_TRUE(env.FaultFired());
      } else {
        EXPECT_NE(written.find(c.writtenWithRoom), std::string::npos) << written;
      }
      EXPECT_EQ(testing_support::ListTree(temp / "src"), sourceBefore);
    }
  }
}

TEST(MigrationRun, TheRecordOfConvertedFilesIsReadThroughTheRequestsEnv) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  testing_support::ScriptedUi ui;
  app::RunState state;
  app::RunRequest request{temp / "src", temp / "dest", false, false, true, {}, {}};
  ASSERT_TRUE(app::RunMigration(request, state, ui).keptFiles.empty());
  const std::string signature = temp / NativePath("dest/Signatures/Work.sig");
  WriteFile(temp / NativePath("src/Sigs/Work.sig"), "-- \r\nnew in the source\r\n");
  // A record the run cannot read names no file: the signature, as the
  // program wrote it, is then taken for one it did not write.
  testing_support::FaultInjectionEnv env;
  env.Refuse(temp / NativePath("dest/vi36dova-converted-files.txt"),
             testing_support::FaultInjectionEnv::Refused::Reading);
  request.env = &env;
  const mail::RunReport report = app::RunMigration(request, state, ui);
  EXPECT_EQ(report.keptFiles,
            std::vector<std::string>{signature +
                                     " was not written by an earlier run and differs from the "
                                     "converted file; kept"});
  EXPECT_NE(ReadFile(signature), "-- \r\nnew in the source\r\n");
  // Read, it lets the file take the source's new contents.
  request.env = &platform::Env::Default();
  EXPECT_TRUE(app::RunMigration(request, state, ui).keptFiles.empty());
  EXPECT_EQ(ReadFile(signature), "-- \r\nnew in the source\r\n");
}

}  // namespace
