// "Mailboxes.txt" over runs cut short by the user: after every run, stopped
// or complete, plain or restarted, the list names every mailbox the
// destination holds converted, keeps what earlier runs listed in place, and
// adds new mailboxes at the end.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SampleWriter.h"
#include "mail/ConversionRecord.h"
#include "platform/Files.h"
#include "platform/StringList.h"
#include "qdb/QDB.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::ReadFile;
using testing_support::TempFolder;

struct Listed {
  std::string path;
  std::string unread;
  std::string messages;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> ReadList(const std::string& dest) {
  platform::StringList lines;
  lines.SetText(ReadFile(dest + "Mailboxes.txt"));
  EXPECT_EQ(lines.Count() % 3, 0) << "a torn list";
  std::vector<Listed> list;
  for (int i = 0; i + 2 < lines.Count(); i += 3)
    list.push_back({lines[i], lines[i + 1], lines[i + 2]});
  return list;
}

// Every ".kmx" file below `dest`, with the record of its conversion.
std::map<std::string, mail::ConversionRecord> ConvertedMailboxes(const std::string& dest) {
  std::map<std::string, mail::ConversionRecord> found;
  std::istringstream tree(testing_support::ListTree(dest));
  for (std::string name; std::getline(tree, name);) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".kmx") continue;
    qdb::TQDB mailbox;
    mailbox.SetReadOnly(true);
    mailbox.SetFileName(dest + name);
    std::string bytes;
    mail::ConversionRecord record;
    EXPECT_EQ(mailbox.InternalCount(), 1) << name;
    if (mailbox.InternalCount() > 0) {
      EXPECT_TRUE(mailbox.ReadInternalItem(mailbox.InternalKeyAt(0), bytes) &&
                  mail::DecodeConversionRecord(bytes, record))
          << name;
    }
    mailbox.SetFileName("");
    found[dest + name] = record;
  }
  return found;
}

// The file identity of every mailbox below `folder`: a write-back puts a new
// file in place. Read while a run adds and removes files there.
void AddMailboxFiles(const std::string& folder, std::map<std::string, ino_t>& files) {
  for (const auto& entry : platform::ListFolder(folder)) {
    const std::string path = folder + entry.name;
    if (entry.kind == platform::EntryKind::Folder) {
      AddMailboxFiles(path + "/", files);
      continue;
    }
    struct stat info {};
    if (path.size() > 4 && path.substr(path.size() - 4) == ".kmx" &&
        ::stat(path.c_str(), &info) == 0) {
      files[path] = info.st_ino;
    }
  }
}

std::map<std::string, ino_t> MailboxFiles(const std::string& dest) {
  std::map<std::string, ino_t> files;
  AddMailboxFiles(dest, files);
  return files;
}

pid_t Start(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(CliProgram().c_str())};
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(CliProgram().c_str(), argv.data());
    ::_exit(127);
  }
  return child;
}

// SIGINT once `mailboxes` mailbox files have been written since the run
// started (0: at once); the exit status, 130 when the stop came in time.
int StopAfter(const std::vector<std::string>& arguments, const std::string& dest, int mailboxes) {
  const auto before = MailboxFiles(dest);
  const pid_t child = Start(arguments);
  int status = 0;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < limit) {
    int written = 0;
    for (const auto& [name, file] : MailboxFiles(dest)) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != file) ++written;
    }
    if (written >= mailboxes) break;
    if (::waitpid(child, &status, WNOHANG) == child) return WEXITSTATUS(status);
  }
  ::kill(child, SIGINT);
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST(MailboxListTest, EveryRunStoppedOrNotLeavesEveryConvertedMailboxListed) {
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 4 * 6000;
  options.mailboxes = 4;
  options.bodyBytes = 300;
  const std::string source = temp / "tr35";
  sample::WriteInstallation(source, options);
  const std::string reference = temp / "reference/";
  ASSERT_EQ(testing_support::RunProgram(CliProgram(), {"-q", source, reference}).exitStatus, 0);
  const std::string dest = temp / "tr36/";
  testing_support::MakeFolders(dest);

  struct Step {
    const char* what;
    bool restart;
    int stopAfter;  // mailboxes written before the stop; -1: not stopped
  };
  const Step steps[] = {
      {"plain, stopped in the second mailbox", false, 1},
      {"plain, stopped in the fourth mailbox", false, 3},
      {"plain, to its end", false, -1},
      {"restart, stopped at once", true, 0},
      {"restart, stopped in the third mailbox", true, 2},
      {"plain, to its end again", false, -1},
  };
  std::vector<Listed> previous;
  int stopsInTime = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    std::vector<std::string> arguments{"-q"};
    if (step.restart) arguments.push_back("--restart");
    arguments.push_back(source);
    arguments.push_back(dest);
    if (step.stopAfter < 0) {
      ASSERT_EQ(testing_support::RunProgram(CliProgram(), arguments).exitStatus, 0);
    } else {
      const int status = StopAfter(arguments, dest, step.stopAfter);
      // Before its handler is in place the signal ends the program as a kill would.
      EXPECT_TRUE(status == 130 || status == 0 || status == 1000 + SIGINT) << status;
      if (status == 130) ++stopsInTime;
    }
    const std::vector<Listed> list = ReadList(dest);
    const auto present = ConvertedMailboxes(dest);
    // What was listed stays listed, where it was.
    ASSERT_GE(list.size(), previous.size());
    for (size_t i = 0; i < previous.size(); ++i) EXPECT_EQ(list[i].path, previous[i].path) << i;
    // Only mailboxes that exist are listed, each once.
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(present.count(list[i].path), 1u) << list[i].path;
      for (size_t j = 0; j < i; ++j) EXPECT_NE(list[i].path, list[j].path);
    }
    // Every mailbox converted in full is listed with its counts.
    for (const auto& [path, record] : present) {
      if (!record.complete) continue;
      const Listed expected{path, std::to_string(record.unread), std::to_string(record.converted)};
      EXPECT_NE(std::find(list.begin(), list.end(), expected), list.end()) << path;
    }
    previous = list;
  }
  // The stops are what the list is tested against; most must come in time.
  EXPECT_GE(stopsInTime, 3);
  // At the end the list is the one a single run writes.
  std::string expected = ReadFile(reference + "Mailboxes.txt");
  std::string found = ReadFile(dest + "Mailboxes.txt");
  for (size_t at; (at = expected.find(reference)) != std::string::npos;)
    expected.replace(at, reference.size(), "DEST/");
  for (size_t at; (at = found.find(dest)) != std::string::npos;)
    found.replace(at, dest.size(), "DEST/");
  EXPECT_EQ(found, expected);
}

}  // namespace

#endif
