#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "mail/MapMessage.h"
#include "mail/MessageTooLarge.h"
#include "platform/Exceptions.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "support/FaultInjectionEnv.h"
#include "support/TempFolder.h"

namespace {

using mail::cMailMessage;
using mail::cTR3Message;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Each text has a value of its own, so a swapped or wrongly carried field shows up. ContentType
// and Text12 are filled just to prove that they stay behind.
cTR3Message Source() {
  cTR3Message s;
  mail::tr3m_Reset(s);
  s.Text1 = "from";
  s.Text2 = "to";
  s.Text3 = "cc";
  s.Text4 = "bcc";
  s.Text5 = "subject";
  s.Text6 = "t6";
  s.Text7 = "t7";
  s.Text8 = "t8";
  s.Text9 = "t9";
  s.Text10 = "t10";
  s.ContentType = "text/html";
  s.Text12 = "t12";
  s.Date = 45000.5;
  return s;
}

// Takes the result of one mapping. The record is reset by each mapping, but missing only grows, so
// a test that checks it maps once into each Mapped.
struct Mapped {
  cMailMessage message;
  std::vector<std::string> missing;
};

void Map(const cTR3Message& source, Mapped& out) {
  mail::MapMessage(source, out.message,
                   [&out](const std::string& path) { out.missing.push_back(path); });
}

std::vector<std::string> Names(const cMailMessage& m) {
  std::vector<std::string> names;
  for (const auto& a : m.Attachments) names.push_back(a.Name);
  return names;
}

TEST(MapMessage, CarriesTheTextsDateAndFlagsOver) {
  cTR3Message s = Source();
  s.Flag1 = true;
  s.LeadingLines.Append("lead");
  s.TrailingLines.Append("trail");
  Mapped out;
  Map(s, out);
  const cMailMessage& m = out.message;
  EXPECT_EQ(std::vector<std::string>({m.Text1, m.Text2, m.Text3, m.Text4, m.Text5, m.Text6, m.Text7,
                                      m.Text8, m.Text9, m.Text10}),
            std::vector<std::string>(
                {"from", "to", "cc", "bcc", "subject", "t6", "t7", "t8", "t9", "t10"}));
  EXPECT_EQ(m.Text17, "");  // ContentType and Text12 are not carried over
  EXPECT_EQ(m.Text18, "");
  EXPECT_EQ(m.Date, 45000.5);
  EXPECT_EQ(m.Extra, 0);
  EXPECT_TRUE(m.Flag1);
  EXPECT_FALSE(m.Flag2);
  // Nothing in the source sets this flag; the mapping itself turns it on.
  EXPECT_TRUE(m.Flag3);
  EXPECT_FALSE(m.Flag4);
  EXPECT_FALSE(m.Flag5);
  EXPECT_FALSE(m.HasAttachments);
  EXPECT_EQ(m.LeadingLines.Lines(), std::vector<std::string>{"lead"});
  EXPECT_EQ(m.TrailingLines.Lines(), std::vector<std::string>{"trail"});

  s.Flag1 = false;
  s.Flag2 = true;
  s.HasAttachments = true;
  // Maps into the same record on purpose: Flag1 was true there and must now go back to false.
  Map(s, out);
  EXPECT_FALSE(out.message.Flag1);
  EXPECT_TRUE(out.message.Flag2);
  // The source lists no files here, so the flag can only have come from the 3.5 message.
  EXPECT_TRUE(out.message.HasAttachments);
}

TEST(MapMessage, SizeCountsBothListsWithTheirLineEnds) {
  cTR3Message s = Source();
  s.LeadingLines.Append("x");
  s.TrailingLines.Append("yz");
  s.TrailingLines.Append("");
  Mapped out;
  Map(s, out);
  EXPECT_EQ(out.message.Size, 9);         // 3 + 4 + 2
  EXPECT_EQ(s.TrailingLines.Count(), 2);  // the source keeps its own lines
}

TEST(MapMessage, LoadsTheAttachmentFilesThatExistAndReportsTheRest) {
  TempFolder folder;
  // The length 8 is given because the text starts with a zero byte, where a plain C string would
  // end: three bytes and then the five of " data".
  WriteFile(folder / "present.bin", std::string("\0\x01\xff data", 8));
  WriteFile(folder / "empty.txt", "");
  // A folder exists under its path but cannot be attached, so it must be reported like a missing
  // file.
  std::filesystem::create_directory(folder / "folder.doc");
  std::vector<std::string> names = {"present.bin", "missing.txt", "empty.txt", "folder.doc"};
  std::vector<std::string> missing = {folder / "missing.txt", folder / "folder.doc"};
#ifndef _WIN32
  // A FIFO is no file to attach, and opening it to find that out must not
  // wait for a writer that never comes.
  ASSERT_EQ(::mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
  // Added to both lists, as the pipe must be reported and not loaded. The order matters: missing
  // paths are expected in the order the source lists them.
  names.push_back("pipe.txt");
  missing.push_back(folder / "pipe.txt");
#endif

  cTR3Message s = Source();
  s.LeadingLines.Append("ab");
  for (const std::string& name : names) s.AttachmentFiles.Add(folder / name);
  Mapped out;
  Map(s, out);
  const cMailMessage& m = out.message;
  EXPECT_EQ(Names(m), (std::vector<std::string>{"present.bin", "empty.txt"}));
  ASSERT_EQ(m.Attachments.size(), 2u);
  EXPECT_EQ(m.Attachments[0].Data->View(), std::string("\0\x01\xff data", 8));
  EXPECT_EQ(m.Attachments[0].Data->Position(), 0);
  EXPECT_EQ(m.Attachments[1].Data->Size(), 0);
  EXPECT_EQ(out.missing, missing);
  EXPECT_TRUE(m.HasAttachments);  // an existing file sets it, whatever the 3.5 flag said
  // "ab" with its line end is 4, present.bin is 8 and empty.txt is 0; skipped paths add nothing.
  EXPECT_EQ(m.Size, 4 + 8 + 0);

  // Mapping resets the record: nothing of the last message stays.
  mail::MapMessage(Source(), out.message);
  EXPECT_TRUE(out.message.Attachments.empty());
  EXPECT_EQ(out.message.LeadingLines.Count(), 0);
  EXPECT_EQ(out.message.Size, 0);
}

TEST(MapMessage, MissingFilesKeepTheFlagOfThe35Message) {
  TempFolder folder;
  cTR3Message s = Source();
  s.HasAttachments = true;
  // No listed file exists, so nothing could set the flag except the 3.5 message, and the failed
  // load must not clear it.
  s.AttachmentFiles.Add(folder / "gone.txt");
  Mapped withCallback;
  Map(s, withCallback);
  EXPECT_TRUE(withCallback.message.HasAttachments);
  EXPECT_TRUE(withCallback.message.Attachments.empty());
  EXPECT_EQ(withCallback.missing, std::vector<std::string>{folder / "gone.txt"});

  cMailMessage noCallback;
  mail::MapMessage(s, noCallback);  // silently dropped, as the 3.6 program expects
  EXPECT_TRUE(noCallback.Attachments.empty());
}

TEST(MapMessage, BackslashesInA35PathSeparateFolders) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows reads backslashes as separators itself; the translation is POSIX-only";
#endif
  TempFolder folder;
  testing_support::MakeFolders(folder / "Attach/Sub/");
  WriteFile(folder / "Attach/Sub/report.pdf", "pdf");
  std::string windowsStyle = folder / "Attach\\Sub\\report.pdf";
  EXPECT_EQ(mail::LocalAttachmentPath(windowsStyle), folder / "Attach/Sub/report.pdf");

  cTR3Message s = Source();
  s.AttachmentFiles.Add(windowsStyle);
  s.AttachmentFiles.Add("C:\\Program Files\\Torvane\\Attach\\letter.doc");
  Mapped out;
  Map(s, out);
  EXPECT_EQ(Names(out.message), std::vector<std::string>{"report.pdf"});
  EXPECT_EQ(out.message.Attachments[0].Data->View(), "pdf");
  // Reported as the message stores it.
  EXPECT_EQ(out.missing,
            std::vector<std::string>{"C:\\Program Files\\Torvane\\Attach\\letter.doc"});
}

TEST(MapMessage, TheStoredNameIsWhatFollowsTheLastSlashBackslashOrColon) {
  TempFolder folder;
  WriteFile(folder / "drive:name.txt", "1");
  WriteFile(folder / "plain", "2");
  // In the first path the colon comes after the last slash, so the name starts behind the colon;
  // in the second the slash is the last of the three.
  for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
           {folder / "drive:name.txt", "name.txt"}, {folder / "plain", "plain"}}) {
    cMailMessage m;
    mail::mm_Reset(m);
    mail::mm_AddAttachmentFile(m, path);
    ASSERT_EQ(m.Attachments.size(), 1u);
    EXPECT_EQ(m.Attachments[0].Name, name);
    EXPECT_TRUE(m.HasAttachments);
  }
}

// Runs load and expects it to fail with the file error for path. The expected text is built from
// the error's own code, so the test does not depend on the wording of one system. An error of
// another type is not caught here and fails the test.
void ExpectOpenError(const std::string& path, const std::function<void()>& load) {
  try {
    load();
    ADD_FAILURE() << "opening " << path << " must fail";
  } catch (const platform::EFOpenError& error) {
    EXPECT_EQ(error.Message(),
              "Cannot open file " + path + ": " + platform::OsErrorText(error.OsError()));
  }
}

TEST(MapMessage, AnAttachmentFileThatCannotBeOpenedFailsWithTheFileError) {
  TempFolder folder;
  cMailMessage m;
  mail::mm_Reset(m);
  const std::string gone = folder / "gone.txt";
  ExpectOpenError(gone, [&] { mail::mm_AddAttachmentFile(m, gone); });
  // The flag may only be set once the file has been loaded.
  EXPECT_FALSE(m.HasAttachments);
}

TEST(MapMessage, AnUnreadableAttachmentFailsTheMessage) {
  TempFolder folder;
  const std::string path = folder / "locked.txt";
  WriteFile(path, "secret");
  // The file is there, but opening it for reading is refused, as permissions
  // or another program's hold would refuse it (whoever runs the test).
  testing_support::FaultInjectionEnv env;
  env.Refuse(path, testing_support::FaultInjectionEnv::Refused::Reading);
  cTR3Message s = Source();
  s.AttachmentFiles.Add(path);
  mail::AttachmentHandling handling;
  handling.env = &env;
  cMailMessage m;
  ExpectOpenError(path, [&] { mail::MapMessage(s, m, handling); });
  EXPECT_FALSE(m.HasAttachments);
}

TEST(MapMessage, AnAttachmentTooLargeForThePayloadFailsBeforeItIsLoaded) {
  TempFolder folder;
  const std::string path = folder / "huge.iso";
  { std::ofstream create(path); }
  // 2147483648 bytes, one more than the limit in the message below. The shift is done in 64 bits
  // because 1 << 31 does not fit a 32-bit int. The file was closed by the block above before it is
  // resized.
  std::filesystem::resize_file(path, uint64_t{1} << 31);  // sparse: takes no disk space
  cTR3Message s = Source();
  s.AttachmentFiles.Add(path);
  cMailMessage m;
  try {
    mail::MapMessage(s, m);
    ADD_FAILURE() << "a 2 GiB attachment must fail";
  } catch (const mail::EMessageTooLarge& error) {
    EXPECT_EQ(error.Message(),
              "Attachment file " + path + " is larger than a message can hold (2147483647 bytes)");
  }
  EXPECT_TRUE(m.Attachments.empty());
}

}  // namespace
