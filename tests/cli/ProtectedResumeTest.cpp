// Running again over protected source mailboxes: one converted in full is
// skipped without its password, as any converted mailbox is; one that changed
// since is asked for its password again and continued.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/MailboxContents.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempFolder;

// Every file of a destination, byte for byte.
std::map<std::string, std::string> Files(const std::string& folder) {
  return testing_support::DescribeDestination(folder + NativePath("/"), ReadFile,
                                              [](const std::string& bytes) { return bytes; });
}

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Adds a copy of the first message of a protected mailbox, under a key that
// sorts after the keys of its ten messages.
void AddMessage(const std::string& path, const std::string& password) {
  qdb::TQDB mailbox;
  mailbox.OnDemandPassword = [&password](qdb::TQDB&, qdb::TPassword& given) { given = password; };
  mailbox.SetFileName(path);
  platform::MemoryStream item;
  mailbox.SetItemIndex(0);
  mailbox.GetItem(item);
  mailbox.AddItem(item, "99");
  mailbox.SetFileName("");
}

int32_t MessagesIn(const std::string& path) {
  qdb::TQDB mailbox;
  mailbox.SetReadOnly(true);
  mailbox.SetFileName(path);
  const int32_t count = mailbox.Count();
  mailbox.SetFileName("");
  return count;
}

// The bundled sample: its protected mailbox, converted with the password,
// is skipped by a run that has none; only the damaged mailbox fails again.
TEST(ResumeProtected, TheSampleRunAgainWithoutThePasswordSkipsItsProtectedMailbox) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR, temp / "samples");
  const std::string source = temp / NativePath("samples/tr35");
  const std::string passwordFile = temp / NativePath("samples/tr35-password.txt");
  const std::string dest = temp / "tr36";
  const auto first = RunProgram(CliProgram(), {"--password-file", passwordFile, source, dest});
  ASSERT_EQ(first.exitStatus, 1) << first.out;  // the sample's damaged mailbox, rescued
  const auto once = Files(dest);

  const auto second = RunProgram(CliProgram(), {source, dest});
  EXPECT_EQ(second.exitStatus, first.exitStatus) << second.out;
  EXPECT_TRUE(Holds(second.out,
                    "Mailboxes converted: 0 (0 messages)\n"
                    "Mailboxes already converted by an earlier run: 7\n"
                    "Mailboxes failed: 0\n"))
      << second.out;
  EXPECT_FALSE(Holds(second.out, "Private.trm:")) << second.out;
  EXPECT_TRUE(Holds(second.out, "Written without password protection: " + dest +
                                    NativePath("/Mail/Work/Private.kmx") + "\n"))
      << second.out;
  EXPECT_EQ(Files(dest), once);
}

TEST(ResumeProtected, OnlyAProtectedMailboxChangedSinceAsksForItsPasswordAgain) {
  TempFolder temp;
  const std::string source = temp / "tr35";
  const std::string dest = temp / "tr36";
  const std::string passwordFile = temp / "password.txt";
  testing_support::WriteFile(passwordFile, "pass word\n");
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 3;
  options.password = "pass word";
  sample::WriteInstallation(source, options);
  const auto first = RunProgram(CliProgram(), {"--password-file", passwordFile, source, dest});
  ASSERT_EQ(first.exitStatus, 0) << first.out;
  const auto once = Files(dest);

  // No password: every mailbox is skipped, as by a second run that has it.
  const auto second = RunProgram(CliProgram(), {source, dest});
  EXPECT_EQ(second.exitStatus, 0) << second.out;
  EXPECT_TRUE(Holds(second.out,
                    "Mailboxes converted: 0 (0 messages)\n"
                    "Mailboxes already converted by an earlier run: 3\n"))
      << second.out;
  EXPECT_TRUE(Holds(second.out, "Mailboxes failed: 0\n")) << second.out;
  EXPECT_EQ(Files(dest), once);
  const auto check = RunProgram(CliProgram(), {"--check", source, dest});
  EXPECT_EQ(check.exitStatus, 0) << check.out;
  EXPECT_EQ(Occurrences(check.out, "already converted by an earlier run: a run would skip it"), 3u)
      << check.out;

  // A message added to the inbox since: only the inbox asks for its password.
  const std::string inbox = source + NativePath("/Mail/Inbox.trm");
  const std::string converted = dest + NativePath("/Mail/Work/Inbox.kmx");
  AddMessage(inbox, "pass word");
  const int32_t before = MessagesIn(converted);
  const std::string convertedBefore = ReadFile(converted);
  const auto unanswered = RunProgram(CliProgram(), {source, dest});
  EXPECT_EQ(unanswered.exitStatus, 1) << unanswered.out;
  EXPECT_TRUE(Holds(unanswered.out,
                    "Mailboxes already converted by an earlier run: 2\n"
                    "Mailboxes failed: 1\n"))
      << unanswered.out;
  EXPECT_TRUE(Holds(unanswered.out, "No password was given for " + inbox)) << unanswered.out;
  EXPECT_EQ(ReadFile(converted), convertedBefore);
  const auto checkChanged = RunProgram(CliProgram(), {"--check", source, dest});
  EXPECT_EQ(checkChanged.exitStatus, 1) << checkChanged.out;
  EXPECT_EQ(
      Occurrences(checkChanged.out, "already converted by an earlier run: a run would skip it"), 2u)
      << checkChanged.out;

  const auto answered = RunProgram(CliProgram(), {"--password-file", passwordFile, source, dest});
  EXPECT_EQ(answered.exitStatus, 0) << answered.out;
  EXPECT_TRUE(Holds(answered.out,
                    "Mailboxes continued where an earlier run left off: 1 (1 message, after " +
                        std::to_string(before) + " converted before)\n"))
      << answered.out;
  EXPECT_TRUE(Holds(answered.out, "Mailboxes already converted by an earlier run: 2\n"))
      << answered.out;
  EXPECT_EQ(MessagesIn(converted), before + 1);

  // Converted in full again: skipped without the password once more.
  const auto last = RunProgram(CliProgram(), {source, dest});
  EXPECT_EQ(last.exitStatus, 0) << last.out;
  EXPECT_TRUE(Holds(last.out, "Mailboxes already converted by an earlier run: 3\n")) << last.out;
}

}  // namespace
