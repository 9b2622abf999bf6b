#include <gtest/gtest.h>

#include <string>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "SampleWriter.h"
#include "platform/Files.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempFolder;

class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sample's messages name their attachments relative to the
    // repository, so the program runs from a copy of that layout.
    source_ = temp_ / NativePath("samples/tr35");
    dest_ = temp_ / "tr36";
    testing_support::CopyTree(VI36_SAMPLES_DIR, temp_ / "samples");
  }
  testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(CliProgram(), arguments, "", temp_.Path());
  }
  TempFolder temp_;
  std::string source_;
  std::string dest_;
};

TEST_F(CommandLineTest, MigratesTheSampleInstallation) {
  const auto result =
      Run({"--verbose", "--password-file", temp_ / "samples/tr35-password.txt", source_, dest_});
  // The sample holds one damaged mailbox on purpose: its two messages are
  // rescued, and the damage is said.
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  const std::string damaged = source_ + NativePath("/Mail/Damaged.trm");
  const std::string rescued = damaged +
                              " is damaged: 2 messages rescued, 0 could not be read (messages "
                              "deleted long ago may be among those rescued)\n";
  EXPECT_EQ(result.err,
            rescued + "'The file " + damaged +
                " is not a valid QDB file' has occured in ConvertMailbox ()\nSrc: " + damaged +
                "\nDst: " + dest_ + NativePath("/Mail/Work/Damaged.kmx") + "\n" + rescued);
  EXPECT_NE(result.out.find("Destination account: Work\n"
                            "Mailboxes converted: 7 (19 messages)\n"
                            "Mailboxes failed: 0\n"
                            "Of these, rescued from damaged files: 1\n" +
                            rescued + "Written without password protection: " + dest_ +
                            NativePath("/Mail/Work/Private.kmx") +
                            "\n"
                            "Attachment files not found: 1\n"
                            // As the messages store them.
                            "  samples\\tr35\\Attachments\\minutes-2019.doc (1 message)\n"
                            // Relative paths are looked for below the source folder.
                            "Attachment samples\\tr35\\Attachments\\report.txt found as " +
                            source_ + NativePath("/Attachments/report.txt") + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(ReadFile(dest_ + "/Mail/Work/Inbox.kmx").substr(0, 4), std::string("QDB\0", 4));
  EXPECT_EQ(result.out.substr(result.out.size() - 21), "Migration completed!\n");
  const std::string tree = testing_support::ListTree(dest_);
  for (const char* file :
       {"Contacts.ini\n", "Contacts/Friends.abk\n", "Contacts/Family.abk\n",
        "Mail/Club/Settings.ini\n", "Mail/Home/Settings.ini\n", "Mail/Work/Settings.ini\n",
        "Options.ini\n", "Signatures.ini\n", "Signatures/Work.sig\n", "Mailboxes.txt\n",
        "Mail/Work/Private.kmx\n", "Mail/Work/Projects.fld/Old.fld/Archive.kmx\n",
        "Mail/Work/Projects.fld/Budget.2024.kmx\n"}) {
    EXPECT_NE(tree.find(file), std::string::npos) << file << " missing from\n" << tree;
  }
  EXPECT_EQ(tree.find("Old.abk"), std::string::npos);  // subfolders are not copied
  EXPECT_EQ(ReadFile(dest_ + "/Options.ini"), "[Signatures]\r\nDefaultSig=Work.sig\r\n");
  EXPECT_EQ(ReadFile(dest_ + "/Contacts.ini"), ReadFile(source_ + "/TR35_Contacts.ini"));
  const std::string work = ReadFile(dest_ + "/Mail/Work/Settings.ini");
  EXPECT_NE(work.find("[User]\r\nName=Alice Example\r\nEmail=alice@work.example\r\n"),
            std::string::npos);
  EXPECT_NE(work.find("Signature=Work.sig\r\n"), std::string::npos);
  EXPECT_NE(
      work.find("[POP3]\r\nAddr=pop.work.example\r\nUserName=alice\r\nPassword=s3cret-work\r\n"),
      std::string::npos);
}

TEST_F(CommandLineTest, BoxesCanBeCleared) {
  const auto result = Run({"--no-mail", "--no-signatures", "--quiet", source_, dest_});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "Migration completed!\n");
  // Beside the address book, the run's report and the record of what it wrote.
  EXPECT_EQ(testing_support::ListTree(dest_),
            "Contacts.ini\nContacts/Family.abk\nContacts/Friends.abk\nMigration report.txt\n"
            "vi36dova-converted-files.txt\n");
}

TEST_F(CommandLineTest, TheChosenAccountIsUsedAndAnUnknownOneIsAUsageError) {
  const auto chosen = Run({"--account", "Club", source_, dest_});
  EXPECT_EQ(chosen.exitStatus, 1) << chosen.err;
  EXPECT_NE(chosen.out.find("Destination account: Club\n"), std::string::npos);
  // Without a password the protected mailbox fails, and the walk goes on.
  EXPECT_NE(chosen.out.find("Mailboxes failed: 1\n"), std::string::npos) << chosen.out;
  // With what to do about it.
  const std::string noPassword = "No password was given for " + source_ +
                                 NativePath("/Mail/Private.trm") + ": use --password-file FILE";
  EXPECT_NE(chosen.err.find("'" + noPassword + "'"), std::string::npos) << chosen.err;
  const auto check = Run({"--check", "--account", "Club", source_, dest_ + "2"});
  EXPECT_NE(check.out.find("Private.trm: would fail: " + noPassword + "\n"), std::string::npos)
      << check.out;
  EXPECT_TRUE(platform::FileExists(dest_ + "/Mail/Club/Inbox.kmx"));

  const auto unknown = Run({"--account", "Nobody", source_, dest_ + "2"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(unknown.err,
            "Unknown account \"Nobody\"; the accounts are: \"Work\", \"Home\", \"Club\"\n");
  EXPECT_FALSE(platform::FolderExists(dest_ + "2"));
}

TEST_F(CommandLineTest, UsageErrorsHelpAndVersion) {
  EXPECT_EQ(Run({}).exitStatus, 2);
  EXPECT_EQ(Run({source_}).exitStatus, 2);
  EXPECT_EQ(Run({"--bogus", source_, dest_}).exitStatus, 2);
  EXPECT_EQ(Run({"--password-file", temp_ / "none", source_, dest_}).exitStatus, 2);
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("--no-address-book"), std::string::npos);
  const auto version = Run({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_NE(version.out.find("vi36dova-cli"), std::string::npos);
}

TEST_F(CommandLineTest, ARunEndedByAnErrorExitsWithThree) {
  // A folder sits where the file must go, so the write cannot succeed. Unlike a failed mailbox,
  // this ends the run: status 3 and no completion line. Mail is left out so that the damaged
  // sample mailbox adds no message ahead of the one expected.
  testing_support::MakeFolders(dest_ + "/Options.ini");  // the default signature cannot be written
  const auto result = Run({"--no-mail", source_, dest_});
  EXPECT_EQ(result.exitStatus, 3);
  // The message, then the system's reason.
  const std::string said = "Unable to write to " + dest_ + NativePath("/Options.ini") + ": ";
  EXPECT_EQ(result.err.compare(0, said.size(), said), 0) << result.err;
  // Longer than the prefix and one line break, so some reason from the system must be there; its
  // wording differs between systems and is not compared.
  EXPECT_GT(result.err.size(), said.size() + 1) << result.err;
  EXPECT_EQ(result.out.find("Migration completed!"), std::string::npos);
}

}  // namespace

namespace {

// Runs on a small generated installation in a private folder.
class GeneratedInstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 6;
    options.mailboxes = 2;
    sample::WriteInstallation(source_, options);
  }
  testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(CliProgram(), arguments, "", temp_.Path());
  }
  TempFolder temp_;
  std::string source_ = temp_ / "src";
};

TEST_F(GeneratedInstallationTest, FoldersThatAreNoInstallationOrInsideItAreRefused) {
  testing_support::MakeFolders(temp_ / "empty");
  const std::string tree = testing_support::ListTree(temp_.Path());
  struct Case {
    std::string source;
    std::string dest;
    std::string named;
  };
  // The first two sources are no installations, and the next two destinations lie in the source.
  // The last row spells the source twice in relative form: src/./x/.. comes down to src although x
  // does not exist, so the folders have to be compared after they are resolved.
  const Case cases[] = {
      {temp_ / "nothing", temp_ / "out", temp_ / "nothing"},
      {temp_ / "empty", temp_ / "out", temp_ / "empty"},
      {source_, source_, source_},
      {source_, source_ + NativePath("/Mail/new"), source_ + NativePath("/Mail/new")},
      {"./src/", "src/./x/..", source_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.dest);
    const auto result = Run({c.source, c.dest});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(platform::FolderExists(temp_ / "out"));
    EXPECT_EQ(testing_support::ListTree(temp_.Path()), tree);  // nothing written anywhere
  }
}

TEST_F(GeneratedInstallationTest, RelativeFoldersBecomeAbsoluteAndAnOuterDestinationIsAllowed) {
  // The destination holds the source: nothing is written inside the source.
  const auto result = Run({"--quiet", "./src//", "./"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::string summary = ReadFile(temp_ / "Mailboxes.txt");
  // The summary ends its lines with CRLF; the first one must be an absolute path although both
  // folders were given relative.
  const std::string first = summary.substr(0, summary.find("\r\n"));
  EXPECT_EQ(first, temp_ / NativePath("Mail/Work/Inbox.kmx"));
  EXPECT_EQ(testing_support::ListTree(source_ + "/Mail").find(".kmx"), std::string::npos);
}

}  // namespace

namespace {

#ifndef _WIN32
// Returns the permission bits alone; the mask drops the file type that st_mode also carries. If
// stat fails, the failure is recorded and the zeroed info gives 0. EXPECT is used because ASSERT
// does not compile in a function that returns a value.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST_F(GeneratedInstallationTest, WrittenFilesAreNoMoreReadableThanTheirSources) {
  const mode_t oldMask = ::umask(022);  // the program inherits it
  ::chmod((source_ + "/TR35_Accounts.ini").c_str(), 0600);
  ::chmod((source_ + "/Mail/Inbox.trm").c_str(), 0600);
  ::chmod((source_ + "/Signatures/Work.sig").c_str(), 0600);
  ::chmod((source_ + "/TR35_Signatures.ini").c_str(), 0640);
  const std::string dest = temp_ / "out";
  testing_support::MakeFolders(dest);
  testing_support::WriteFile(dest + "/Contacts.ini", "old");
  ::chmod((dest + "/Contacts.ini").c_str(), 0604);  // an existing file keeps its mode
  // A file of that name that the program did not write is replaced only when told.
  const auto result = Run({"--quiet", "--overwrite-changed", source_, dest});
  ::umask(oldMask);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const std::pair<std::string, unsigned> expected[] = {
      {"/Mail/Work/Settings.ini", 0600}, {"/Mail/Home/Settings.ini", 0600},
      {"/Mail/Work/Inbox.kmx", 0600},    {"/Mail/Work/Sent.kmx", 0644},
      {"/Signatures/Work.sig", 0600},    {"/Signatures.ini", 0640},
      {"/Contacts.ini", 0604},           {"/Options.ini", 0644},
      {"/Mailboxes.txt", 0644},
  };
  for (const auto& [file, mode] : expected) {
    EXPECT_EQ(ModeOf(dest + file), mode) << file;
  }
  EXPECT_EQ(ReadFile(dest + "/Contacts.ini"), ReadFile(source_ + "/TR35_Contacts.ini"));
}
#endif

TEST_F(GeneratedInstallationTest, ABadAccountIsReportedAndSkipped) {
  const std::string longName(300, 'n');  // too long for a folder name
  // The two bad names stand between good ones, so Home is reached only if the run carries on after
  // each failure.
  testing_support::WriteFile(source_ + "/TR35_Accounts.ini",
                             "[Work]\r\nEmail=w@x\r\n[a/b]\r\nEmail=ab@x\r\n[" + longName +
                                 "]\r\n[Home]\r\nEmail=h@x\r\n");
  const std::string dest = temp_ / "out";
  const auto result = Run({"--quiet", source_, dest});
  EXPECT_EQ(result.exitStatus, 1);
  const std::string mail = dest + NativePath("/Mail/");
  const std::string longReport = "The account \"" + longName +
                                 "\" was not converted: Unable to write to " + mail + longName +
                                 NativePath("/Settings.ini");
  const std::string abReport = "The account \"a/b\" was not converted: Unable to write to " + mail +
                               "a/b" + NativePath("/Settings.ini");
#ifdef _WIN32
  // The system's reason, in the system's words, follows the long name's message.
  EXPECT_EQ(result.err.rfind(abReport + "\n" + longReport, 0), 0u) << result.err;
#else
  // The reports come in the order of the accounts file. The one for the long name ends with the
  // system's reason, while the one for a/b carries none.
  EXPECT_EQ(result.err, abReport + "\n" + longReport + ": File name too long\n");
#endif
  EXPECT_TRUE(platform::FileExists(dest + "/Mail/Home/Settings.ini"));
  EXPECT_TRUE(platform::FileExists(dest + "/Mail/Work/Inbox.kmx"));
  EXPECT_TRUE(platform::FileExists(dest + "/Signatures/Work.sig"));  // the rest still ran

  // The bad account chosen for the mail: the mail goes nowhere, and says so.
  const std::string dest2 = temp_ / "out2";
  // No other account takes over: Work is usable, as the first run showed, yet no .kmx file appears
  // and the list of mailboxes is empty.
  const auto chosen = Run({"--account", "a/b", source_, dest2});
  EXPECT_EQ(chosen.exitStatus, 1);
  EXPECT_NE(chosen.err.find("No mail was converted: the chosen account \"a/b\" was not converted."),
            std::string::npos)
      << chosen.err;
  EXPECT_NE(chosen.out.find("No mail was converted"), std::string::npos) << chosen.out;
  EXPECT_EQ(testing_support::ListTree(dest2).find(".kmx"), std::string::npos);
  EXPECT_EQ(ReadFile(dest2 + "/Mailboxes.txt"), "");
}

TEST_F(GeneratedInstallationTest, EveryFailedCopyAndFolderIsReported) {
  const std::string dest = temp_ / "out";
  // Things in the way: a file where folders must go, a folder where a file must go.
  testing_support::MakeFolders(dest);
  testing_support::WriteFile(dest + "/Contacts", "in the way");
  testing_support::MakeFolders(dest + "/Signatures/Work.sig");
  testing_support::MakeFolders(dest + "/Mail/Work");
  testing_support::WriteFile(dest + "/Mail/Work/Archive.fld", "in the way");
  const auto result = Run({"--quiet", source_, dest});
  EXPECT_EQ(result.exitStatus, 1);
  // Each with the system's reason.
  for (const std::string& line :
       {"Cannot create folder " + dest + NativePath("/Contacts") + ": ",
        "Cannot create folder " + dest + NativePath("/Mail/Work/Archive.fld") + ": ",
        "Cannot copy " + source_ + NativePath("/Signatures/Work.sig") + " to " + dest +
            NativePath("/Signatures/Work.sig") + ": "}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << line << " not in\n" << result.err;
  }
#ifndef _WIN32
  EXPECT_NE(result.err.find("Archive.fld: File exists\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Work.sig: Is a directory\n"), std::string::npos) << result.err;
#endif
  EXPECT_TRUE(platform::FileExists(dest + "/Mail/Work/Inbox.kmx"));
  EXPECT_TRUE(platform::FileExists(dest + "/Signatures.ini"));
}

}  // namespace

namespace {

// Messages 0, 10, 20, 30 name report.txt; 5, 15, 25, 35 name photo.jpg; 0 names missing-0.doc.
class CopiedFromWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 40;
    options.mailboxes = 1;
    options.attachments = true;
    options.attachmentBase = "C:\\Program Files\\Torvane\\TR35\\Attachments\\";
    sample::WriteInstallation(source_, options);
  }
  testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(CliProgram(), arguments, "", temp_.Path());
  }
  TempFolder temp_;
  std::string source_ = temp_ / "src";
  // Attachment paths are shown as the messages store them.
  const std::string written_ = "C:\\Program Files\\Torvane\\TR35\\Attachments\\";
};

TEST_F(CopiedFromWindowsTest, AttachmentsAreFoundBelowTheSourceAndThroughDrives) {
  // photo.jpg only on the old C: drive, copied elsewhere.
  const std::string oldC = temp_ / "oldc";
  testing_support::MakeFolders(oldC + "/Program Files/Torvane/TR35/Attachments");
  testing_support::WriteFile(oldC + "/Program Files/Torvane/TR35/Attachments/photo.jpg",
                             ReadFile(source_ + "/Attachments/photo.jpg"));
  platform::DeleteFile(source_ + NativePath("/Attachments/photo.jpg"));

  // The drive is given in lower case while the messages say C:, so the match must ignore case.
  // What follows the drive in the path is then looked up below oldC.
  const auto mapped = Run({"--verbose", "--drive", "c:=" + oldC, source_, temp_ / "out"});
  EXPECT_EQ(mapped.exitStatus, 0) << mapped.err;
  // Two ways of finding: report.txt below the source folder, photo.jpg through the drive.
  // missing-0.doc is in neither place and is listed as not found, yet the status is 0.
  for (const std::string& line :
       {"Attachment files not found: 1\n  " + written_ + "missing-0.doc (1 message)\n",
        "Attachment " + written_ + "report.txt found as " + source_ +
            NativePath("/Attachments/report.txt") + "\n",
        "Attachment " + written_ + "photo.jpg found as " + oldC +
            NativePath("/Program Files/Torvane/TR35/Attachments/photo.jpg") + "\n"}) {
    EXPECT_NE(mapped.out.find(line), std::string::npos) << line << " not in\n" << mapped.out;
  }
  // Each found-elsewhere file is listed once, however many messages name it.
  EXPECT_EQ(mapped.out.find("report.txt found", mapped.out.find("report.txt found") + 1),
            std::string::npos);

  // Without the drive, photo.jpg is missing: listed once, with its count of messages.
  const auto unmapped = Run({"--verbose", source_, temp_ / "out2"});
  EXPECT_EQ(unmapped.exitStatus, 0) << unmapped.err;
  // Now 2 files are not found: missing-0.doc, named by message 0, and photo.jpg, named by messages
  // 5, 15, 25 and 35, hence 4.
  EXPECT_NE(
      unmapped.out.find("Attachment files not found: 2\n  " + written_ +
                        "missing-0.doc (1 message)\n  " + written_ + "photo.jpg (4 messages)\n"),
      std::string::npos)
      << unmapped.out;
}

TEST_F(CopiedFromWindowsTest, AnEmptyPathAndAWindowsPathAreShownAsStored) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text5 = "odd attachments";
  message.HasAttachments = true;
  message.AttachmentFiles.Add("");
  message.AttachmentFiles.Add("C:\\Mail\\gone.txt");
  sample::WriteMailbox(source_ + NativePath("/Mail/Odd.trm"), {message}, false, "");
  const std::vector<std::string> lines = {"  (empty path) (1 message)\n",
                                          "  C:\\Mail\\gone.txt (1 message)\n"};
  const auto check = Run({"--check", source_, temp_ / "out"});
  const auto run = Run({"--verbose", source_, temp_ / "out"});
  for (const auto* result : {&check, &run}) {
    EXPECT_EQ(result->exitStatus, 0) << result->err;
    for (const std::string& line : lines) {
      EXPECT_NE(result->out.find(line), std::string::npos) << line << " not in\n" << result->out;
    }
  }
}

TEST_F(CopiedFromWindowsTest, OptionMistakesAreUsageErrors) {
  const std::string nowhere = temp_ / "nowhere";
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"-q", "-v", source_, temp_ / "out"},
           {"--drive", "C=/x", source_, temp_ / "out"},
           {"--drive", "C:=" + nowhere, source_, temp_ / "out"},
           {"--check", "--drive", "C:=" + nowhere, source_, temp_ / "out"}}) {
    const auto result = Run(arguments);
    EXPECT_EQ(result.exitStatus, 2) << arguments[0] << " " << arguments[1];
    EXPECT_FALSE(platform::FolderExists(temp_ / "out"));
  }
  EXPECT_EQ(Run({"--drive", "c:=" + nowhere, source_, temp_ / "out"}).err,
            "--drive C: names the folder " + nowhere + ", which does not exist\n");
}

}  // namespace

namespace {

TEST(PasswordFile, AByteOrderMarkIsIgnoredAndAWrongPasswordFailsOnlyItsMailboxes) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 4;
  options.mailboxes = 2;
  options.password = "s\xE9same";  // "sésame" in Windows-1252, on every mailbox
  sample::WriteInstallation(temp / "src", options);
  testing_support::WriteFile(temp / "bom.txt", "\xEF\xBB\xBFs\xC3\xA9same\r\n");
  const auto right = RunProgram(
      CliProgram(), {"--password-file", temp / "bom.txt", "-q", temp / "src", temp / "out"});
  EXPECT_EQ(right.exitStatus, 0) << right.err;
  EXPECT_TRUE(platform::FileExists(temp / "out/Mail/Work/Sent.kmx"));

  testing_support::WriteFile(temp / "wrong.txt", "\xEF\xBB\xBFsesame\n");
  const auto wrong = RunProgram(
      CliProgram(), {"--password-file", temp / "wrong.txt", "-q", temp / "src", temp / "out2"});
  EXPECT_EQ(wrong.exitStatus, 1);
  // Each mailbox fails once with the wrong answer; the rest of the run goes on.
  const std::string invalid = "'The password you have provided is invalid' has occured";
  size_t failures = 0;
  for (size_t at = wrong.err.find(invalid); at != std::string::npos;
       at = wrong.err.find(invalid, at + 1)) {
    ++failures;
  }
  EXPECT_EQ(failures, 2u) << wrong.err;
  EXPECT_EQ(wrong.err.find("No password was given"), std::string::npos);
  EXPECT_TRUE(platform::FileExists(temp / "out2/Signatures/Work.sig"));
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

struct PasswordFileCase {
  const char* what;
  std::string contents;
};

// "Grüße1" as Notepad and other editors save it: every form opens every
// protected mailbox, and a list is tried line by line on each.
TEST(PasswordFile, EveryEditorsEncodingOpensTheProtectedMailboxes) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 3;
  options.mailboxes = 2;
  options.password =
      "Gr\xFC\xDF"
      "e1";  // the Windows-1252 bytes the digest is made from
  sample::WriteInstallation(temp / "src", options);
  const PasswordFileCase cases[] = {
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e1\n"},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
       "e1\r\n"},
      {"UTF-16 with a byte-order mark", Utf16Le(u"Gr\u00FC\u00DFe1\r\n")},
      {"Windows-1252",
       "Gr\xFC\xDF"
       "e1"},
      {"the right one after three wrong ones",
       "first\nsecond\nthird\nGr\xFC\xDF"
       "e1\n"},
  };
  int run = 0;
  for (const PasswordFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = temp / ("pw" + std::to_string(run) + ".txt");
    const std::string out = temp / ("out" + std::to_string(run++));
    testing_support::WriteFile(file, c.contents);
    const auto result =
        RunProgram(CliProgram(), {"--password-file", file, "-q", temp / "src", out});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(platform::FileExists(out + NativePath("/Mail/Work/Sent.kmx")));
  }
}

TEST(PasswordFile, APasswordTheCodePageCannotHoldIsRefusedBeforeTheRun) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 1;
  options.password = "x";
  sample::WriteInstallation(temp / "src", options);
  testing_support::WriteFile(temp / "pw.txt", Utf16Le(u"x\r\n\u65E5\u672C"));
  const auto result =
      RunProgram(CliProgram(), {"--password-file", temp / "pw.txt", temp / "src", temp / "out"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("line 2 holds a character that Windows-1252 cannot hold"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(platform::FolderExists(temp / "out"));
}

}  // namespace

namespace {

TEST_F(CopiedFromWindowsTest, CheckWritesNothingAndSaysWhatWouldFail) {
  const std::string dest = temp_ / "out";
  const auto clean = Run({"--check", source_, dest});
  EXPECT_EQ(clean.exitStatus, 0) << clean.err;
  EXPECT_EQ(clean.out,
            "Check only: nothing was written.\n"
            "Accounts: \"Work\", \"Home\"\n"
            "The mail would go to the account \"Work\"\n"
            "Mailboxes: 1 (40 messages)\n"
            "  " +
                source_ + NativePath("/Mail/Inbox.trm") +
                ": 40 messages\n"
                "A run would report:\n"
                "  Mailboxes converted: 1 (40 messages)\n"
                "  Mailboxes failed: 0\n"
                "Attachment files that would not be found: 1\n"
                "  " +
                written_ +
                "missing-0.doc (1 message)\n"
                "Nothing would fail.\n");
  EXPECT_FALSE(platform::FolderExists(dest));

  // A bad account, a damaged mailbox and one converted already.
  testing_support::WriteFile(source_ + "/TR35_Accounts.ini", "[Work]\r\n[a/b]\r\n");
  std::string bytes = ReadFile(source_ + "/Mail/Inbox.trm");
  testing_support::WriteFile(source_ + "/Mail/Archive.fld/Old.fld/Cut.trm",
                             bytes.substr(0, bytes.size() / 2));
  ASSERT_EQ(Run({"--quiet", "--no-address-book", "--no-signatures", source_, dest}).exitStatus, 1);
  const std::string before = testing_support::ListTree(temp_.Path());
  const std::string inboxBefore = ReadFile(dest + "/Mail/Work/Inbox.kmx");

  const auto failing = Run({"--check", source_, dest});
  EXPECT_EQ(failing.exitStatus, 1);
  const std::string cut = source_ + NativePath("/Mail/Archive.fld/Old.fld/Cut.trm");
  for (const std::string& line :
       {std::string(
            "Accounts: \"Work\", \"a/b\"\nThe account \"a/b\" would not be converted: its name "
            "cannot be a folder name\n"),
        // The damaged mailbox's whole messages, as the run rescued them.
        "  " + cut + ": 20 messages\n",
        "    " + cut + " is damaged: 20 messages rescued, how many could not be read is unknown",
        "  " + source_ + NativePath("/Mail/Inbox.trm") +
            ": 40 messages\n    already in the "
            "destination: " +
            dest + NativePath("/Mail/Work/Inbox.kmx") + " (40 messages)\n",
        std::string("Something would fail.\n")}) {
    EXPECT_NE(failing.out.find(line), std::string::npos) << line << " not in\n" << failing.out;
  }
  EXPECT_EQ(testing_support::ListTree(temp_.Path()), before);
  EXPECT_EQ(ReadFile(dest + "/Mail/Work/Inbox.kmx"), inboxBefore);
}

}  // namespace
