#include <gtest/gtest.h>

#include <string>

#include "app/run/MigrationRun.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

struct LocationCase {
  const char* description;
  const char* optionsFile;  // contents of TR35_Options.ini, or nullptr for none
  std::string expectedMail;
};

TEST(MigrationRun, ResolvesTheMailLocation) {
  TempFolder temp;
  const std::string source = temp / "Old35/";
  testing_support::MakeFolders(source);
  const LocationCase cases[] = {
      {"no options file", nullptr, source + "Mail/"},
      {"key missing", "[Locations]\r\nContacts=x\r\n", source + "Mail/"},
      {"token and Windows separators", "[Locations]\r\nMail=$APPDIR\\Mail\r\n", source + "Mail/"},
      {"token written twice", "[Locations]\r\nMail=$APPDIR/a$APPDIR\r\n",
       source + "a" + temp / "Old35/"},
      {"token in lower case stays", "[Locations]\r\nMail=$appdir/Boxes\r\n", "$appdir/Boxes/"},
      {"absolute with separator", "[Locations]\r\nMail=/srv/mail/\r\n", "/srv/mail/"},
      {"absolute without separator", "[Locations]\r\nMail=/srv/mail\r\n", "/srv/mail/"},
      {"present but empty", "[Locations]\r\nMail=\r\n", ""},
      {"double backslash of a copied installation", "[Locations]\r\nMail=$APPDIR\\\\Boxes\r\n",
       source + "/Boxes/"},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.description);
    platform::DeleteFile(source + "TR35_Options.ini");
    if (c.optionsFile != nullptr) WriteFile(source + "TR35_Options.ini", c.optionsFile);
    const platform::IniFile options(source + "TR35_Options.ini");
    EXPECT_EQ(app::ResolveLocation(options, source, "Mail"), c.expectedMail);
  }
}

TEST(MigrationRun, TokenInsideTheSourcePathIsNotSearchedAgain) {
  TempFolder temp;
  const std::string source = temp / "$APPDIR/";
  testing_support::MakeFolders(source);
  WriteFile(source + "TR35_Options.ini", "[Locations]\r\nMail=$APPDIR/Mail\r\n");
  const platform::IniFile options(source + "TR35_Options.ini");
  EXPECT_EQ(app::ResolveLocation(options, source, "Mail"), source + "Mail/");
}

TEST(MigrationRun, SourceEndingInTwoSeparatorsLosesOnlyOne) {
  TempFolder temp;
  const std::string source = temp / "Old35//";
  testing_support::MakeFolders(source);
  WriteFile(source + "TR35_Options.ini", "[Locations]\r\nMail=$APPDIR|\r\n");
  const platform::IniFile options(source + "TR35_Options.ini");
  EXPECT_EQ(app::ResolveLocation(options, source, "Mail"), temp / "Old35/|/");
}

TEST(MigrationRun, NoBoxTickedStillCreatesTheSkeletonAndCompletes) {
  TempFolder temp;
  testing_support::ScriptedUi ui;
  app::RunState state;
  const app::RunRequest request{temp / "src", temp / "dest", false, false, false};
  for (int run = 0; run < 2; ++run) {  // a second run accepts the existing folders
    app::RunMigration(request, state, ui);
    for (const char* folder : {"Mail", "Contacts", "Signatures", "Temp"}) {
      EXPECT_TRUE(platform::FolderExists(temp / "dest/" + folder)) << folder;
    }
    EXPECT_EQ(ui.log.back(), "box Done: Migration completed!");
  }
  EXPECT_EQ(testing_support::ListTree(temp / "dest"), "");
  EXPECT_EQ(state.SourceMailDir, temp / "src/Mail/");
  EXPECT_EQ(state.OptionsIni, nullptr);
  EXPECT_TRUE(ui.mainWindowEnabled);
}

TEST(MigrationRun, AnErrorEndsTheRunWithoutTheCompletionMessage) {
  TempFolder temp;
  testing_support::MakeFolders(temp / "src");
  WriteFile(temp / "src/TR35_Options.ini", "[Signatures]\r\nDefaultSig=a.sig\r\n");
  testing_support::MakeFolders(temp / "dest/Options.ini");  // cannot be written
  testing_support::ScriptedUi ui;
  app::RunState state;
  const app::RunRequest request{temp / "src", temp / "dest", false, true, true};
  EXPECT_THROW(app::RunMigration(request, state, ui), platform::EIniFileError);
  EXPECT_TRUE(ui.Lines("box").empty());
  EXPECT_TRUE(ui.mainWindowEnabled);  // the window is usable again
  EXPECT_EQ(state.OptionsIni, nullptr);
}

TEST(MigrationRun, CallsTheConversionsInOrder) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR "/tr35", temp / "src");
  testing_support::ScriptedUi ui;
  app::RunState state;
  app::RunMigration({temp / "src", temp / "dest", true, true, true}, state, ui);
  ASSERT_GE(ui.log.size(), 4u);
  EXPECT_EQ(ui.log.front(), "disable");
  EXPECT_EQ(ui.log[1], "progress " + temp / "src/" + " -> " + temp / "dest/");
  EXPECT_EQ(ui.accountsOffered, (std::vector<std::string>{"Work", "Home", "Club"}));
  EXPECT_EQ(ui.log.back(), "box Done: Migration completed!");
  EXPECT_TRUE(platform::FileExists(temp / "dest/Mail/Work/Settings.ini"));
  EXPECT_TRUE(platform::FileExists(temp / "dest/Contacts.ini"));
  EXPECT_EQ(ReadFile(temp / "dest/Options.ini"), "[Signatures]\r\nDefaultSig=Work.sig\r\n");
  EXPECT_EQ(state.SourceSignaturesDir, temp / "src/Sigs/");
}

}  // namespace
