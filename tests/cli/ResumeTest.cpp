// Running the migration again after it was cut short, whatever cut it:
// a second run, a stop, or a kill at chosen moments. Every destination must
// end as one uninterrupted run leaves it, with no file of ours beside it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "app/run/MigrationRun.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "qdb/blocks/TextDigest.h"
#include "support/MailboxContents.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"
#include "support/WorkingFiles.h"
#include "support/WrittenMailboxes.h"

namespace {

using testing_support::CliProgram;
using testing_support::MaskBoundaries;
using testing_support::NativePath;
using testing_support::TempFolder;

// Two mailboxes of this many messages each, large enough that a kill can
// land inside one.
constexpr int kMessagesPerMailbox = 3000;

std::string Hex(const qdb::TDigest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < qdb::kDigestSize; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0xF];
  }
  return hex;
}

// A mailbox as its reader sees it: every item (key and masked bytes) and
// every internal item.
std::string DescribeMailbox(const std::string& path) {
  qdb::TQDB mailbox;
  mailbox.SetReadOnly(true);
  mailbox.SetFileName(path);
  std::string items;
  platform::MemoryStream item;
  for (int32_t i = 0; i < mailbox.Count(); ++i) {
    mailbox.SetItemIndex(i);
    item.Clear();
    mailbox.GetItem(item);
    items += mailbox.KeyAt(i) + "\n" + MaskBoundaries(item.View()) + "\n";
  }
  std::string description =
      std::to_string(mailbox.Count()) + " items " + Hex(qdb::TextDigest(items)) + "\n";
  for (int32_t i = 0; i < mailbox.InternalCount(); ++i) {
    std::string value;
    mailbox.ReadInternalItem(mailbox.InternalKeyAt(i), value);
    description += "internal " + mailbox.InternalKeyAt(i) + ": " + value;
  }
  mailbox.SetFileName("");
  return description;
}

// Every file of a destination: mailboxes as their reader sees them,
// "Mailboxes.txt" with the destination folder's own path taken out, other
// files byte for byte.
std::map<std::string, std::string> DescribeDestination(const std::string& folder) {
  return testing_support::DescribeDestination(folder, DescribeMailbox,
                                              [](const std::string& bytes) { return bytes; });
}

class ResumeTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    sample::SampleOptions options;
    options.messages = 2 * kMessagesPerMailbox;
    options.mailboxes = 2;
    options.bodyBytes = 600;
    options.attachments = true;
    sample::WriteInstallation(Source(), options);
    const auto result = testing_support::RunProgram(CliProgram(), {"-q", Source(), Reference()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    reference_ = new std::map<std::string, std::string>(DescribeDestination(Reference()));
  }
  static void TearDownTestSuite() {
    delete reference_;
    delete folder_;
  }
  static std::string Source() { return *folder_ / "tr35"; }
  static std::string Reference() { return *folder_ / "reference/"; }
  static const std::map<std::string, std::string>& ReferenceFiles() { return *reference_; }

  void ExpectAsOneRun(const std::string& dest) {
    const auto files = DescribeDestination(dest);
    EXPECT_EQ(files.size(), ReferenceFiles().size()) << testing_support::ListTree(dest);
    for (const auto& [name, description] : ReferenceFiles()) {
      const auto found = files.find(name);
      if (found == files.end()) {
        ADD_FAILURE() << name << " is missing";
      } else {
        EXPECT_EQ(found->second, description) << name;
      }
    }
  }

  TempFolder temp_;

 private:
  static TempFolder* folder_;
  static std::map<std::string, std::string>* reference_;
};

TempFolder* ResumeTest::folder_ = nullptr;
std::map<std::string, std::string>* ResumeTest::reference_ = nullptr;

TEST_F(ResumeTest, ASecondRunSkipsEverythingAndChangesNothing) {
  const std::string dest = temp_ / NativePath("tr36/");
  ASSERT_EQ(testing_support::RunProgram(CliProgram(), {"-q", Source(), dest}).exitStatus, 0);
  const auto second = testing_support::RunProgram(CliProgram(), {Source(), dest});
  EXPECT_EQ(second.exitStatus, 0) << second.err;
  EXPECT_NE(second.out.find("Mailboxes converted: 0 (0 messages)\n"
                            "Mailboxes already converted by an earlier run: 2\n"),
            std::string::npos)
      << second.out;
  ExpectAsOneRun(dest);
}

// Every file below `folder` with its bytes, as they lie on disk.
std::map<std::string, std::string> FileBytes(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::istringstream tree(testing_support::ListTree(folder));
  for (std::string name; std::getline(tree, name);) {
    files[name] = testing_support::ReadFile(folder + NativePath(name));
  }
  return files;
}

// The second message of the first mailbox below `source` + "/Mail" can no
// longer be decoded.
void DamageSecondMessageOfFirstMailbox(const std::string& source) {
  std::istringstream tree(testing_support::ListTree(source + NativePath("/Mail")));
  std::string name;
  while (std::getline(tree, name) && name.find(".trm") == std::string::npos) {
  }
  ASSERT_FALSE(name.empty());
  qdb::TQDB mailbox;
  mailbox.SetFileName(source + NativePath("/Mail/" + name));
  mailbox.SetItemIndex(1);
  const std::string key = mailbox.KeyAt(1);
  mailbox.Delete();
  platform::MemoryStream damaged;
  damaged.WriteBuffer("too\r\nshort\r\n", 12);
  mailbox.AddItem(damaged, key);
  mailbox.SetFileName("");
}

// The report of a run counts each mailbox once and the messages it wrote;
// a message that cannot be read is a problem the mailbox goes on from.
TEST(RunAgain, TheReportCountsWhatTheRunWrote) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 3;
  const std::string source = temp / "tr35";
  sample::WriteInstallation(source, options);
  DamageSecondMessageOfFirstMailbox(source);
  const std::string dest = temp / NativePath("tr36/");
  app::RunState state;
  testing_support::ScriptedUi ui;
  const mail::RunReport report =
      app::RunMigration({source, dest, true, true, true, {}, {}}, state, ui);
  EXPECT_TRUE(report.mailboxFailures.empty());
  EXPECT_EQ(report.MailboxesReached(), 3);
  EXPECT_EQ(report.messagesConverted, testing_support::ReadWrittenMailboxes(dest).items);
  EXPECT_EQ(report.messagesConverted, 29);
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_NE(report.problems[0].find("in message 2 (key \"1\"): the message could not be read"),
            std::string::npos)
      << report.problems[0];
  EXPECT_TRUE(report.HadFailures());
}

// A run with nothing to add leaves every file as it was, a mailbox with a
// damaged message that every run passes over included; each says so. Only
// the report file gains the run's section.
TEST(RunAgain, ARunWithNothingToAddWritesNothing) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 3;
  const std::string source = temp / "tr35";
  sample::WriteInstallation(source, options);
  DamageSecondMessageOfFirstMailbox(source);
  const std::string dest = temp / NativePath("tr36/");
  const auto first = testing_support::RunProgram(CliProgram(), {"-q", source, dest});
  ASSERT_EQ(first.exitStatus, 1) << first.err;
  const auto written = FileBytes(dest);
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const auto again = testing_support::RunProgram(CliProgram(), {"-q", source, dest});
    EXPECT_EQ(again.exitStatus, 1) << again.err;
    EXPECT_NE(again.err.find(": 1 message could not be read by an earlier run and was not "
                             "converted (message 2)\n"),
              std::string::npos)
        << again.err;
    const auto files = FileBytes(dest);
    EXPECT_EQ(files.size(), written.size());
    for (const auto& [name, bytes] : written) {
      if (name == "Migration report.txt") {
        // The one file every run adds to: its earlier sections stay as they were.
        EXPECT_TRUE(files.count(name) == 1 && files.at(name).size() > bytes.size() &&
                    files.at(name).compare(0, bytes.size(), bytes) == 0)
            << name << " lost what it held";
        continue;
      }
      EXPECT_TRUE(files.count(name) == 1 && files.at(name) == bytes) << name << " was changed";
    }
  }
}

#ifdef _WIN32
std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}
#endif

// The installation named another way, or copied elsewhere, is the same
// source: a run from it converts nothing again.
TEST_F(ResumeTest, TheSameInstallationByAnotherPathIsNotConvertedAgain) {
  const std::string dest = temp_ / NativePath("tr36/");
  ASSERT_EQ(testing_support::RunProgram(CliProgram(), {"-q", Source(), dest}).exitStatus, 0);
  const std::string parent = platform::ExtractFilePath(Source());
  const std::string name = platform::ExtractFileName(Source());
  const std::string copy = temp_ / "copy";
  std::filesystem::copy(Source(), copy, std::filesystem::copy_options::recursive);
  const std::string link = temp_ / "link";
#ifndef _WIN32
  ASSERT_EQ(::symlink(Source().c_str(), link.c_str()), 0);
#endif
  struct Spelling {
    const char* what;
    std::string path;
  };
  const Spelling spellings[] = {
      {"with \"./\"", parent + "." + platform::kPathDelimiter + name},
      {"through \"..\"", Source() + NativePath("/Mail/../")},
#ifdef _WIN32
      {"in other letter case", UpperCase(Source())},
#else
      {"through a link", link},
#endif
      {"a copy elsewhere", copy},
  };
  for (const Spelling& spelling : spellings) {
    SCOPED_TRACE(spelling.what);
    const auto again = testing_support::RunProgram(CliProgram(), {spelling.path, dest});
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_NE(again.out.find("Mailboxes converted: 0 (0 messages)\n"
                             "Mailboxes already converted by an earlier run: 2\n"),
              std::string::npos)
        << again.out;
    ExpectAsOneRun(dest);
  }
}

TEST_F(ResumeTest, ARunStoppedPartWayIsCompletedByTheNext) {
  struct Case {
    int stopAfter;
    int resumed;  // mailboxes the second run continues
  };
  // Within the first mailbox, at its last message, and within the second.
  for (const Case c : {Case{kMessagesPerMailbox / 2, 1}, Case{kMessagesPerMailbox, 0},
                       Case{kMessagesPerMailbox + 3, 1}}) {
    SCOPED_TRACE(c.stopAfter);
    const std::string dest = temp_ / NativePath("stopped" + std::to_string(c.stopAfter) + "/");
    app::RunState state;
    testing_support::ScriptedUi first;
    first.stopAfterMessages = c.stopAfter;
    const mail::RunReport stopped =
        app::RunMigration({Source(), dest, true, true, true, {}, {}}, state, first);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.messagesConverted, c.stopAfter);
    // The mailbox in hand at the stop is the one cut short; one finished is converted.
    EXPECT_EQ(stopped.mailboxesStopped, c.stopAfter % kMessagesPerMailbox != 0 ? 1 : 0);
    EXPECT_EQ(stopped.MailboxesReached(), c.stopAfter > kMessagesPerMailbox ? 2 : 1);

    testing_support::ScriptedUi second;
    const mail::RunReport report =
        app::RunMigration({Source(), dest, true, true, true, {}, {}}, state, second);
    EXPECT_FALSE(report.stopped);
    EXPECT_EQ(report.messagesConverted, 2 * kMessagesPerMailbox - c.stopAfter);
    EXPECT_EQ(report.mailboxesResumed, c.resumed);
    EXPECT_EQ(report.mailboxesAlreadyConverted, c.stopAfter >= kMessagesPerMailbox ? 1 : 0);
    // Every mailbox of the installation counted once.
    EXPECT_EQ(report.MailboxesReached(), 2);
    ExpectAsOneRun(dest);
  }
}

#ifndef _WIN32

// The command line, started with its working files in `tempFolder`; output is dropped.
pid_t StartMigration(const std::string& source, const std::string& dest,
                     const std::string& tempFolder, bool restart = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("TMPDIR", tempFolder.c_str(), 1);
    if (restart) {
      ::execl(CliProgram().c_str(), CliProgram().c_str(), "-q", "--restart", source.c_str(),
              dest.c_str(), static_cast<char*>(nullptr));
    } else {
      ::execl(CliProgram().c_str(), CliProgram().c_str(), "-q", source.c_str(), dest.c_str(),
              static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  return child;
}

// Kills the run with SIGKILL as soon as `ready` holds. False when the run
// ended, or a minute passed, first.
bool KillWhen(pid_t child, const std::function<bool()>& ready) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < limit) {
    if (ready()) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
      return true;
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return false;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return false;
}

using testing_support::WorkingFilesIn;

enum class KillPoint {
  Start,         // at once, before anything may have been written
  InAMailbox,    // a new mailbox has a megabyte of messages written in place
  WritingBack,   // a new mailbox has its header written and is being flushed and put in place
  WritingAgain,  // a mailbox continued from an earlier run is being packed beside itself
};

const char* Name(KillPoint point) {
  switch (point) {
    case KillPoint::Start:
      return "start";
    case KillPoint::InAMailbox:
      return "in a mailbox";
    case KillPoint::WritingBack:
      return "writing back";
    case KillPoint::WritingAgain:
      return "writing a continued mailbox back";
  }
  return "";
}

// Whether `run` has come to `point`.
std::function<bool()> Moment(KillPoint point, const std::string& mailFolder, pid_t run) {
  switch (point) {
    case KillPoint::Start:
      return [] { return true; };
    case KillPoint::InAMailbox:
      return [mailFolder, run] {
        for (const auto& file : WorkingFilesIn(mailFolder, run)) {
          std::error_code error;
          if (std::filesystem::file_size(file, error) > 1024 * 1024 && !error) return true;
        }
        return false;
      };
    case KillPoint::WritingBack:
      return [mailFolder, run] {
        for (const auto& file : WorkingFilesIn(mailFolder, run)) {
          char head[4] = {};
          std::ifstream(file, std::ios::binary).read(head, sizeof head);
          if (std::string_view(head, sizeof head) == std::string_view("QDB\0", 4)) return true;
        }
        return false;
      };
    case KillPoint::WritingAgain:
      return [mailFolder, run] { return !WorkingFilesIn(mailFolder, run).empty(); };
  }
  return [] { return true; };
}

TEST_F(ResumeTest, AfterAKillAtAnyMomentOneMoreRunGivesWhatOneRunGives) {
  const std::vector<std::vector<KillPoint>> cases{
      {KillPoint::Start},
      {KillPoint::InAMailbox},
      {KillPoint::WritingBack},
      {KillPoint::InAMailbox, KillPoint::WritingBack, KillPoint::InAMailbox},
  };
  int n = 0;
  for (const auto& kills : cases) {
    ++n;
    SCOPED_TRACE("case " + std::to_string(n));
    // A moment can pass unseen on a busy machine; the case is tried anew then.
    bool caught = false;
    std::string dest;
    for (int attempt = 1; attempt <= 3 && !caught; ++attempt) {
      dest = temp_ / ("killed" + std::to_string(n) + "-" + std::to_string(attempt) + "/");
      const std::string tempFolder = dest + "../tmp" + std::to_string(n);
      testing_support::MakeFolders(tempFolder);
      const std::string mailFolder = dest + NativePath("Mail/Work/");
      caught = true;
      for (const KillPoint point : kills) {
        SCOPED_TRACE(std::string("killed ") + Name(point));
        const pid_t run = StartMigration(Source(), dest, tempFolder);
        if (!KillWhen(run, Moment(point, mailFolder, run))) {
          caught = false;
          break;
        }
        // A mailbox appears complete or not at all: each one there holds its record.
        for (const auto& entry : platform::ListFolder(mailFolder)) {
          if (entry.name.size() < 4 || entry.name.substr(entry.name.size() - 4) != ".kmx") continue;
          EXPECT_NE(
              DescribeMailbox(mailFolder + entry.name).find("internal vi36dova.conversion.1: "),
              std::string::npos)
              << entry.name;
        }
      }
      const pid_t last = StartMigration(Source(), dest, tempFolder);
      int status = 0;
      ::waitpid(last, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(caught) << "three runs ended before the moment to kill them came";
    ExpectAsOneRun(dest);
  }
}

// A --restart after the source changed, killed while it converts, then
// followed by a plain run or by another --restart: the destination ends as
// one uninterrupted conversion of the changed source leaves it.
TEST_F(ResumeTest, AKilledRestartIsCompletedByTheNextRun) {
  const std::string source = temp_ / "tr35";
  std::filesystem::copy(Source(), source, std::filesystem::copy_options::recursive);
  const std::string tempFolder = temp_ / "tmp";
  testing_support::MakeFolders(tempFolder);
  const auto runToEnd = [&](const std::string& dest, bool restart) {
    const pid_t run = StartMigration(source, dest, tempFolder, restart);
    int status = 0;
    ::waitpid(run, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::vector<std::string> dests;
  for (const bool thenRestart : {false, true}) {
    const std::string dest = temp_ / (thenRestart ? "restarted/" : "plain/");
    ASSERT_EQ(runToEnd(dest, false), 0);
    dests.push_back(dest);
  }
  {
    // The first message of the inbox changes: it takes the second one's bytes.
    std::istringstream tree(testing_support::ListTree(source + NativePath("/Mail")));
    std::string name;
    while (std::getline(tree, name) && name.find(".trm") == std::string::npos) {
    }
    qdb::TQDB mailbox;
    mailbox.SetFileName(source + NativePath("/Mail/" + name));
    platform::MemoryStream second;
    mailbox.SetItemIndex(1);
    mailbox.GetItem(second);
    mailbox.SetItemIndex(0);
    const std::string key = mailbox.KeyAt(0);
    mailbox.Delete();
    mailbox.AddItem(second, key);
    mailbox.SetFileName("");
  }
  const std::string fresh = temp_ / "fresh/";
  ASSERT_EQ(runToEnd(fresh, false), 0);
  const auto expected = DescribeDestination(fresh);
  for (size_t i = 0; i < dests.size(); ++i) {
    const std::string& dest = dests[i];
    SCOPED_TRACE(i == 0 ? "then a plain run" : "then a restart");
    const pid_t run = StartMigration(source, dest, tempFolder, true);
    ASSERT_TRUE(KillWhen(run, Moment(KillPoint::InAMailbox, dest + NativePath("Mail/Work/"), run)));
    EXPECT_EQ(runToEnd(dest, i == 1), 0);
    const auto found = DescribeDestination(dest);
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [file, description] : expected) {
      const auto it = found.find(file);
      EXPECT_TRUE(it != found.end() && it->second == description) << file << " differs";
    }
  }
}

TEST_F(ResumeTest, AMailboxContinuedFromAKillIsWrittenBackOnceMore) {
  // Killed inside the first mailbox after it was written back partly by a
  // stop, the next run continues it and is killed while packing it again.
  const std::string dest = temp_ / NativePath("tr36/");
  const std::string tempFolder = temp_ / "tmp";
  testing_support::MakeFolders(tempFolder);
  app::RunState state;
  testing_support::ScriptedUi first;
  first.stopAfterMessages = kMessagesPerMailbox / 2;
  app::RunMigration({Source(), dest, true, true, true, {}, {}}, state, first);
  const std::string mailFolder = dest + NativePath("Mail/Work/");
  // Packing the continued mailbox copies all of it, which takes long enough to be seen.
  const pid_t run = StartMigration(Source(), dest, tempFolder);
  ASSERT_TRUE(KillWhen(run, Moment(KillPoint::WritingAgain, mailFolder, run)));
  const pid_t last = StartMigration(Source(), dest, tempFolder);
  int status = 0;
  ::waitpid(last, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ExpectAsOneRun(dest);
}

#endif

}  // namespace
