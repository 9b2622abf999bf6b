// The room a run needs against the free space: what --check counts (the
// source mailboxes and the attachment files found, as often as messages name
// them), and the run refused before it writes when the front end does not
// want it started short of room.
#include <gtest/gtest.h>

#include <string>

#include "SampleWriter.h"
#include "app/run/MigrationRun.h"
#include "app/run/RunCheck.h"
#include "mail/TR3Message.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "platform/OsFile.h"
#include "support/FaultInjectionEnv.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::TempFolder;
using testing_support::WriteFile;

int64_t SizeOf(const std::string& path) {
  platform::OsFile file;
  int64_t size = -1;
  EXPECT_EQ(file.OpenRegular(path, size), 0) << path;
  return size;
}

mail::cTR3Message Naming(const std::vector<std::string>& attachments) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text5 = "with attachments";
  message.HasAttachments = true;
  for (const std::string& path : attachments) message.AttachmentFiles.Add(path);
  return message;
}

class RunRoom : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 6;
    options.mailboxes = 1;
    sample::WriteInstallation(source_, options);
    testing_support::MakeFolders(temp_ / "files");
    WriteFile(attachment_, std::string(1000, 'a'));
    // Two messages name the file, one of them twice (a run takes it in
    // twice); one names a file not there.
    sample::WriteMailbox(source_ + NativePath("/Mail/Attached.trm"),
                         {Naming({attachment_}), Naming({attachment_, attachment_}),
                          Naming({temp_ / NativePath("files/gone.pdf")})},
                         false, "");
    request_.env = &env_;
  }

  app::RunCheck Check() { return app::CheckMigration(request_, ui_); }

  TempFolder temp_;
  const std::string source_ = temp_ / "src";
  const std::string attachment_ = temp_ / NativePath("files/report.pdf");
  testing_support::FaultInjectionEnv env_;
  testing_support::ScriptedUi ui_;
  app::RunRequest request_{source_, temp_ / "dest", true, false, false, {}, {}};
};

TEST_F(RunRoom, TheCheckCountsTheSourcesAndEachAttachmentAsOftenAsAMessageNamesIt) {
  const app::RunCheck before = Check();
  int64_t sources = 0;
  int64_t largest = 0;
  for (const auto& mailbox : before.mailboxes) {
    ASSERT_TRUE(mailbox.failure.empty()) << mailbox.sourcePath << ": " << mailbox.failure;
    const int64_t expected =
        SizeOf(mailbox.sourcePath) +
        (platform::ExtractFileName(mailbox.sourcePath) == "Attached.trm" ? 3 * 1000 : 0);
    EXPECT_EQ(mailbox.bytes, expected) << mailbox.sourcePath;
    sources += SizeOf(mailbox.sourcePath);
    largest = std::max(largest, mailbox.bytes);
  }
  EXPECT_EQ(before.room.bytesToWrite, sources + 3000);
  EXPECT_EQ(before.room.largestFile, largest);
  EXPECT_FALSE(before.WouldFail());

  // Converted in full, the mailboxes would not be written again.
  app::RunState state;
  app::RunMigration(request_, state, ui_);
  EXPECT_EQ(Check().room.bytesToWrite, 0);
}

TEST_F(RunRoom, TooLittleFreeSpaceFailsTheCheckAndRefusesTheRun) {
  const app::RunCheck measured = Check();
  const int64_t bytes = measured.room.bytesToWrite;
  const int64_t largest = measured.room.largestFile;
  const std::string tempFolder = env_.TempFolder();
  struct Case {
    const char* description;
    int64_t destFree;
    int64_t tempFree;
    const char* told;  // empty: it fits
  };
  const Case cases[] = {
      {"both just enough", bytes, largest, ""},
      {"destination a byte short", bytes - 1, largest, "The run would not fit at the destination "},
      {"temporary folder a byte short", bytes, largest - 1,
       "The run would not fit in the temporary folder "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    env_.ReportFreeSpace(temp_.Path(), c.destFree);
    env_.ReportFreeSpace(tempFolder, c.tempFree);
    const app::RunCheck check = Check();
    EXPECT_EQ(check.WouldFail(), *c.told != '\0');
    const std::string text = app::ShortOfRoomText(check.room);
    if (*c.told == '\0') {
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_EQ(text.rfind(c.told, 0), 0u) << text;
    const auto lines = app::RunCheckLines(check);
    EXPECT_NE(std::find(lines.begin(), lines.end(), text), lines.end());

    // The run counts the source files alone; a disk with no room at all is
    // too small for it as well, and it is refused before anything is written.
    env_.ReportFreeSpace(temp_.Path(), c.destFree < bytes ? 0 : c.destFree);
    env_.ReportFreeSpace(tempFolder, c.tempFree < largest ? 0 : c.tempFree);
    app::RunState state;
    EXPECT_THROW(app::RunMigration(request_, state, ui_), app::ERunRefused);
    EXPECT_FALSE(platform::FolderExists(temp_ / "dest"));
    EXPECT_EQ(state.OptionsIni, nullptr);
  }
}

}  // namespace
