// "--check" on a destination that earlier runs wrote: it says which
// mailboxes a run would skip, continue or fail, and which protected ones it
// would write without protection; it writes nothing, and the run that
// follows does what it said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleWriter.h"
#include "app/run/MigrationRun.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/ExpectLines.h"
#include "support/MailboxContents.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::ExpectLines;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::SnapshotTree;
using testing_support::TempFolder;

// A mailbox's item count and its payloads, boundaries masked, in key order.
std::string MaskedItems(const std::string& path) {
  qdb::TQDB mailbox;
  mailbox.SetReadOnly(true);
  mailbox.SetFileName(path);
  std::string description = std::to_string(mailbox.Count()) + " items\n";
  platform::MemoryStream item;
  for (int32_t i = 0; i < mailbox.Count(); ++i) {
    mailbox.SetItemIndex(i);
    item.Clear();
    mailbox.GetItem(item);
    description += testing_support::MaskBoundaries(item.View()) + "\n";
  }
  mailbox.SetFileName("");
  return description;
}

class CheckAgainTest : public testing::Test {
 protected:
  // Three mailboxes of 50 messages: Inbox holds messages 0 to 49, Sent 50 to
  // 99, Archive.fld/Box2 100 to 149. The first message of each names a
  // missing attachment file ("missing-N.doc" for message N).
  void WriteSource(uint64_t seed = 1, size_t bodyBytes = 600) {
    sample::SampleOptions options;
    options.seed = seed;
    options.messages = 150;
    options.mailboxes = 3;
    options.attachments = true;
    options.bodyBytes = bodyBytes;
    sample::WriteInstallation(source_, options);
  }
  testing_support::ProgramResult Run(const std::vector<std::string>& arguments) {
    return RunProgram(CliProgram(), arguments, "", temp_.Path());
  }
  // `--check` with `options`, which must leave every file as it was.
  testing_support::ProgramResult Check(std::vector<std::string> options) {
    const std::string before = SnapshotTree(temp_.Path());
    options.insert(options.begin(), "--check");
    options.push_back(source_);
    options.push_back(dest_);
    auto result = Run(options);
    EXPECT_EQ(SnapshotTree(temp_.Path()), before) << "--check wrote";
    return result;
  }
  std::string Inbox() const { return source_ + NativePath("/Mail/Inbox.trm"); }
  std::string Sent() const { return source_ + NativePath("/Mail/Sent.trm"); }
  std::string Box2() const { return source_ + NativePath("/Mail/Archive.fld/Box2.trm"); }
  std::string Converted(const char* name) const {
    return dest_ + NativePath(std::string("/Mail/Work/") + name + ".kmx");
  }

  TempFolder temp_;
  std::string source_ = temp_ / "src";
  std::string dest_ = temp_ / "out";
};

TEST_F(CheckAgainTest, SaysWhatARunAfterAStopWouldSkipAndContinueAndTheRunDoesIt) {
  WriteSource();
  // The walk takes folders first: stopped after the whole of Box2 and 25
  // messages of Inbox, before Sent.
  app::RunState state;
  testing_support::ScriptedUi stopping;
  stopping.stopAfterMessages = 75;
  ASSERT_TRUE(
      app::RunMigration({source_, dest_, true, true, true, {}, {}}, state, stopping).stopped);

  const auto check = Check({});
  EXPECT_EQ(check.exitStatus, 0) << check.err;
  ExpectLines(
      check.out,
      {"Mailboxes: 3 (150 messages)\n",
       "  " + Box2() +
           ": 50 messages\n    already in the destination: " + Converted("Archive.fld/Box2") +
           " (50 messages)\n    already converted by an earlier run: a run would skip "
           "it\n",
       "  " + Inbox() + ": 50 messages\n    already in the destination: " + Converted("Inbox") +
           " (25 messages)\n    partly converted by an earlier run: a run would continue "
           "after message 25\n",
       "  " + Sent() + ": 50 messages\nA run would report:\n",
       // Only the messages the run would convert are looked at: 50, not 0 or 100.
       "Attachment files that would not be found: 1\n  " + source_ +
           NativePath("/Attachments/missing-50.doc") + " (1 message)\n",
       "Nothing would fail.\n"});

  // The run does what the check said.
  const auto run = Run({"--verbose", source_, dest_});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  // Each of the three mailboxes counted once: the one continued is not also
  // converted. The check foresaw the same counts.
  const std::string counts =
      "Mailboxes converted: 1 (50 messages)\n"
      "Mailboxes already converted by an earlier run: 1\n"
      "Mailboxes continued where an earlier run left off: 1 (25 messages, after 25 converted "
      "before)\n"
      "Mailboxes failed: 0\n";
  std::string foreseen;
  for (size_t at = 0, end; (end = counts.find('\n', at)) != std::string::npos; at = end + 1) {
    foreseen += "  " + counts.substr(at, end + 1 - at);
  }
  ExpectLines(check.out, {"A run would report:\n" + foreseen});
  ExpectLines(run.out, {counts, "Attachment files not found: 1\n  " + source_ +
                                    NativePath("/Attachments/missing-50.doc") + " (1 message)\n"});

  const auto again = Check({});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  ExpectLines(again.out, {"  " + Inbox() + ": 50 messages\n    already in the destination: " +
                              Converted("Inbox") +
                              " (50 messages)\n    already converted by an earlier run: a run "
                              "would skip it\n",
                          "Attachment files that would not be found: 0\nNothing would fail.\n"});
  EXPECT_EQ(again.out.find("partly converted"), std::string::npos) << again.out;
}

TEST_F(CheckAgainTest, ASourceChangedSinceFailsItsMailboxUnlessTheRunRestarts) {
  WriteSource();
  ASSERT_EQ(Run({"--quiet", source_, dest_}).exitStatus, 0);
  WriteSource(2, 900);  // other messages under the same names

  const std::string changed =
      "  " + Inbox() + ": would fail: The source " + Inbox() +
      " no longer holds the messages that an earlier run converted into "
      "this mailbox; only a migration restarted from the start "
      "(vi36dova-cli --restart) converts it again\n    already in the destination: " +
      Converted("Inbox") + " (50 messages)\n";
  const auto check = Check({});
  EXPECT_EQ(check.exitStatus, 1);
  ExpectLines(check.out, {changed, "Something would fail.\n"});
  EXPECT_EQ(check.out.find("would continue"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("would skip"), std::string::npos) << check.out;

  const auto restart = Check({"--restart"});
  EXPECT_EQ(restart.exitStatus, 0) << restart.err;
  ExpectLines(
      restart.out,
      {"  " + Inbox() + ": 50 messages\n    already in the destination: " + Converted("Inbox") +
           " (50 messages)\n    converted by an earlier run: a restarted run converts it "
           "again from its first message, in place of what earlier runs converted\n",
       // From the first message: every missing file counts again.
       "Attachment files that would not be found: 3\n", "Nothing would fail.\n"});

  // The run fails the mailbox with the reason the check gave.
  const auto run = Run({"--quiet", "--no-address-book", "--no-signatures", source_, dest_});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("'The source " + Inbox() + " no longer holds the messages"),
            std::string::npos)
      << run.err;

  // Restarted, the run replaces what the first one converted: the mailboxes
  // end as one run into an empty destination leaves them.
  const auto restarted = Run({"--quiet", "--restart", source_, dest_});
  EXPECT_EQ(restarted.exitStatus, 0) << restarted.err;
  const std::string fresh = temp_ / "fresh";
  ASSERT_EQ(Run({"--quiet", source_, fresh}).exitStatus, 0);
  const auto describe = [](const std::string& folder) {
    return testing_support::DescribeDestination(folder, MaskedItems, [](const std::string&) {
      return std::string();  // settings and copies: not what a restart replaces
    });
  };
  const auto expected = describe(fresh + NativePath("/"));
  const auto found = describe(dest_ + NativePath("/"));
  EXPECT_EQ(found.size(), expected.size());
  for (const auto& [name, description] : expected) {
    const auto it = found.find(name);
    EXPECT_TRUE(it != found.end() && it->second == description) << name << " differs";
  }
}

TEST(CheckProtection, SaysWhichProtectedMailboxesWouldBeWrittenWithoutProtection) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 6;
  options.mailboxes = 1;
  options.password = "sesame";
  const std::string source = temp / "src";
  sample::WriteInstallation(source, options);
  testing_support::WriteFile(temp / "password.txt", "sesame\n");
  const std::string inbox = "  " + source + NativePath("/Mail/Inbox.trm") + ": 6 messages, ";
  const std::string lost = "protected (it would be written without protection)\n";
  const std::string kept = "protected (it would be written protected)\n";

  const auto check = [&](const std::string& dest, bool keep) {
    std::vector<std::string> arguments{"--check", "--password-file", temp / "password.txt", source,
                                       dest};
    if (keep) arguments.insert(arguments.begin(), "--keep-protection");
    const std::string before = SnapshotTree(temp.Path());
    const auto result = RunProgram(CliProgram(), arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(SnapshotTree(temp.Path()), before) << "--check wrote";
    return result.out;
  };
  for (const bool keepFirst : {false, true}) {
    SCOPED_TRACE(keepFirst ? "written with --keep-protection" : "written without");
    const std::string dest = temp / (keepFirst ? "kept" : "lost");
    // A new mailbox takes the source's protection only when asked to.
    ExpectLines(check(dest, keepFirst), {inbox + (keepFirst ? kept : lost)});
    std::vector<std::string> arguments{"--quiet", "--password-file", temp / "password.txt", source,
                                       dest};
    if (keepFirst) arguments.insert(arguments.begin(), "--keep-protection");
    ASSERT_EQ(RunProgram(CliProgram(), arguments).exitStatus, 0);

    // An existing mailbox keeps its own protection, whatever is asked now;
    // a protected one is read with the source's password.
    for (const bool keepNow : {false, true}) {
      SCOPED_TRACE(keepNow ? "checked with --keep-protection" : "checked without");
      ExpectLines(check(dest, keepNow),
                  {inbox + (keepFirst ? kept : lost) + "    already in the destination: " + dest +
                   NativePath("/Mail/Work/Inbox.kmx") +
                   " (6 messages)\n    already converted by an earlier run: a run would skip "
                   "it\n"});
    }
  }
}

}  // namespace
