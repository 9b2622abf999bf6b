// qdbtool end to end: each command's output contract, and errors as one
// line on standard error with a non-zero exit. The dump, load, check and
// compact commands have their own file beside this one.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>

#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "QdbToolFixture.h"
#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/Packing.h"
#include "qdb/Password.h"
#include "qdb/QDB.h"
#include "qdb/Unpacking.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::RunProgram;
using testing_support::RunProgramWithin;

TEST_F(QdbTool, PutListGetDeleteInfoVerify) {
  // Stored in the order b, a, c and listed as a, b, c, so the positions come from the keys and not
  // from the order of adding.
  ASSERT_EQ(Run({"put", db_, "b"}, "bravo").exitStatus, 0);
  ASSERT_EQ(Run({"put", db_, "a", "--compress"}, std::string(1000, 'z')).exitStatus, 0);
  ASSERT_EQ(Run({"put", db_, "c"}, std::string("\0\1\2", 3)).exitStatus, 0);

  auto list = Run({"list", db_});
  EXPECT_EQ(list.exitStatus, 0);
  // The compressed item is listed with its full size of 1000, not the size it takes in the file.
  EXPECT_EQ(list.out, "0\ta\t1000\n1\tb\t5\n2\tc\t3\n");

  EXPECT_EQ(Run({"get", db_, "c"}).out, std::string("\0\1\2", 3));
  EXPECT_EQ(Run({"get", db_, "a"}).out, std::string(1000, 'z'));

  auto info = Run({"info", db_});
  EXPECT_NE(info.out.find("items\t3\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("compressed items\t1\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("protected\tno\n"), std::string::npos) << info.out;
  EXPECT_EQ(Run({"verify", db_}).exitStatus, 0);

  EXPECT_EQ(Run({"delete", db_, "b"}).exitStatus, 0);
  EXPECT_EQ(Run({"list", db_}).out, "0\ta\t1000\n1\tc\t3\n");
}

// The format allows any key; put refuses control characters, list shows
// them escaped, and verify warns of them without failing the file.
TEST_F(QdbTool, KeysWithControlCharactersAreShownEscapedAndWarnedOf) {
  {
    qdb::TQDB db;
    db.SetFileName(db_);
    platform::MemoryStream item;
    item.WriteBuffer("x", 1);
    for (const char* key : {"plain", "tab\tline\n", "\x1B]0;title\x07"}) db.AddItem(item, key);
    db.SetFileName("");
  }
  const auto list = Run({"list", db_});
  EXPECT_EQ(list.exitStatus, 0) << list.err;
  for (const char* line : {"\tplain\t1\n", "\ttab^Iline^J\t1\n", "\t^[]0;title^G\t1\n"}) {
    EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
  }
  EXPECT_EQ(list.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 3);

  const auto verify = Run({"verify", db_});
  EXPECT_EQ(verify.exitStatus, 0) << verify.err;
  for (const char* key : {"'tab^Iline^J'", "'^[]0;title^G'"}) {
    const std::string warning =
        std::string("Warning: the key ") + key + " holds control characters, which put refuses\n";
    EXPECT_NE(verify.err.find(warning), std::string::npos) << warning << verify.err;
  }
  EXPECT_EQ(std::count(verify.err.begin(), verify.err.end(), '\n'), 2) << verify.err;
  EXPECT_NE(Run({"put", db_, "a\tb"}, "y").exitStatus, 0);
}

TEST_F(QdbTool, ErrorsAreOneLineAndNonZero) {
  ASSERT_EQ(Run({"put", db_, "k"}, "v").exitStatus, 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"get", db_, "missing"}, "The key 'missing' does not exist\n"},
      {{"delete", db_, "missing"}, "The key 'missing' does not exist\n"},
      {{"put", db_, "k"}, "Duplicate keys are not allowed\n"},
  };
  for (const auto& c : cases) {
    const auto result = Run(c.args, "x");
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(result.err, c.err);
  }
  for (const std::string key : {"a\tb", "line\n", "cr\r", "del\x7f", "bell\a"}) {
    const auto put = Run({"put", db_, key}, "x");
    EXPECT_EQ(put.exitStatus, 1);
    EXPECT_EQ(put.err, "A key must not hold control characters (tabs, line ends, ...)\n");
  }
  EXPECT_EQ(Run({"list", db_}).out, "0\tk\t1\n") << "no refused key was stored";
  const auto unknown = Run({"frob", "x"});
  EXPECT_EQ(unknown.exitStatus, 2);
  EXPECT_EQ(unknown.err,
            "Unknown command 'frob'; the commands are list, get, put, delete, verify, info, "
            "check, dump, load, compact, salvage\n");
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_NE(help.out.find("Keys compare ignoring case"), std::string::npos) << help.out;
  // A damaged file: an entry that points past the data section.
  std::string bad =
      std::string("QDB\0", 4) + std::string("\2\0\0\0", 4) + "ab" + std::string("QIX\0", 4) +
      std::string("\22\0\0\0", 4) + std::string("\1\0\0\0", 4) + std::string("x\0", 2) +
      std::string("\0\0\0\0", 4) + std::string("\11\0\0\0", 4) + std::string("\0\0\0\0", 4);
  ASSERT_EQ(platform::WriteFileAtomically(Path("bad.qdb"), bad), 0);
  const auto verify = Run({"verify", Path("bad.qdb")});
  EXPECT_NE(verify.exitStatus, 0);
  EXPECT_EQ(verify.err, "The item 'x' lies outside the data section\n");
  ASSERT_EQ(platform::WriteFileAtomically(Path("junk.qdb"), "junk"), 0);
  const auto junk = Run({"info", Path("junk.qdb")});
  EXPECT_NE(junk.exitStatus, 0);
  EXPECT_EQ(junk.err, "The file " + Path("junk.qdb") + " is not a valid QDB file\n");
}

TEST_F(QdbTool, OnlyPutCreatesAMissingFile) {
  // A mistyped name must not leave an empty database that verify then passes.
  for (const std::string command :
       {"list", "get", "info", "verify", "delete", "check", "dump", "compact"}) {
    for (const std::string name : {"missing.kmx", "missing"}) {
      std::vector<std::string> args = {command, Path(name)};
      if (command == "get" || command == "delete") args.push_back("k");
      const auto result = Run(args);
      const std::string opened = name == "missing" ? Path("missing.QDB") : Path(name);
      EXPECT_EQ(result.exitStatus, 1) << command << ' ' << name;
      EXPECT_EQ(result.err, "Could not find the file " + opened + "\n") << command;
      EXPECT_TRUE(platform::ListFolder(folder_).empty()) << command << ' ' << name;
    }
  }
  const auto created = Run({"put", Path("new"), "k"}, "v");
  EXPECT_EQ(created.exitStatus, 0);
  EXPECT_EQ(created.out, "Created the file " + Path("new.QDB") + "\n");
  const auto added = Run({"put", Path("new"), "k2"}, "v");
  EXPECT_EQ(added.exitStatus, 0);
  EXPECT_EQ(added.out, "") << "only a new file is announced";
  const auto replaced = Run({"put", Path("new"), "K", "--replace", "--compress"}, "w");
  EXPECT_EQ(replaced.exitStatus, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "Replaced the item 'K' in " + Path("new.QDB") + "\n");
  EXPECT_EQ(Run({"get", Path("new"), "k"}).out, "w");
  const auto fresh = Run({"put", Path("new"), "k3", "--replace"}, "v");
  EXPECT_EQ(fresh.out, "") << "--replace of a key not there adds it";
  // The item takes the spelling it was replaced under.
  EXPECT_EQ(Run({"list", Path("new")}).out, "0\tK\t1\n1\tk2\t1\n2\tk3\t1\n");
  EXPECT_TRUE(platform::FileExists(Path("new.QDB")));
}

TEST_F(QdbTool, HelpVersionAndUsage) {
  // The manual page and the packages are made from these two answers.
  const auto version = Run({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, std::string("qdbtool ") + VI36_VERSION + "\n");
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* command : {"list", "get", "put", "delete", "verify", "info", "check", "dump",
                              "load", "compact", "--version"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
    if (command[0] == '-') continue;
    const auto own = Run({command, "--help"});
    EXPECT_EQ(own.exitStatus, 0) << command;
    EXPECT_NE(own.out.find("FILE"), std::string::npos) << command << ": " << own.out;
    EXPECT_NE(own.out.find("Exit status: 0"), std::string::npos) << command << ": " << own.out;
  }
  const auto missing = Run({"dump"});
  EXPECT_EQ(missing.exitStatus, 2) << "a command without its FILE is a usage error";
  const auto none = Run({});
  EXPECT_EQ(none.exitStatus, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err, "");
}

TEST_F(QdbTool, PasswordFileOpensAProtectedDatabase) {
  // Protect a database through the component's own writer.
  ASSERT_EQ(Run({"put", db_, "k"}, "secret stuff").exitStatus, 0);
  {
    qdb::TQDB db;
    db.SetFileName(db_);
    db.SetFileName("");
  }
  ASSERT_EQ(platform::WriteFileAtomically(Path("pw.txt"), "hunter2\n"), 0);
  // Repack the file protected, from its working files.
  qdb::TWorkingFiles files;
  {
    platform::OsFile database;
    ASSERT_EQ(database.Open(db_, platform::OpenMode::ReadOnly), 0);
    qdb::UnpackFile(database, db_, nullptr, files);
  }
  const qdb::TDigest key = qdb::PasswordKey("hunter2");
  qdb::PackFile(db_, files, &key);
  qdb::DeleteWorkingFiles(files);

  for (const std::string command : {"get", "info", "list", "dump", "check", "compact"}) {
    std::vector<std::string> args = {command, db_};
    if (command == "get") args.push_back("k");
    const auto without = Run(args);
    EXPECT_EQ(without.exitStatus, 1) << command;
    EXPECT_EQ(without.err, "The file " + db_ + " is protected: give --password-file\n") << command;
    EXPECT_EQ(without.out, command == "info" ? "protected\tyes\n" : "") << command;
  }
  ASSERT_EQ(platform::WriteFileAtomically(Path("wrong.txt"), "hunter3\n"), 0);
  EXPECT_EQ(Run({"get", db_, "k", "--password-file", Path("wrong.txt")}).err,
            "The password you have provided is invalid\n");
  const auto with = Run({"get", db_, "k", "--password-file", Path("pw.txt")});
  EXPECT_EQ(with.exitStatus, 0);
  EXPECT_EQ(with.out, "secret stuff");
  EXPECT_NE(Run({"info", db_, "--password-file", Path("pw.txt")}).out.find("protected\tyes"),
            std::string::npos);
}

TEST_F(QdbTool, PasswordFilesAreReadAsEditorsSaveThem) {
  ASSERT_EQ(Run({"put", db_, "k"}, "secret stuff").exitStatus, 0);
  qdb::TWorkingFiles files;
  {
    platform::OsFile database;
    ASSERT_EQ(database.Open(db_, platform::OpenMode::ReadOnly), 0);
    qdb::UnpackFile(database, db_, nullptr, files);
  }
  // "Grüße1": its digest is made from the Windows-1252 bytes.
  const qdb::TDigest key = qdb::PasswordKey(
      "Gr\xFC\xDF"
      "e1");
  qdb::PackFile(db_, files, &key);
  qdb::DeleteWorkingFiles(files);

  struct Case {
    const char* what;
    std::string contents;
    bool opens;
  };
  const Case cases[] = {
      {"UTF-8",
       "Gr\xC3\xBC\xC3\x9F"
       "e1\n",
       true},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
       "e1",
       true},
      {"UTF-16 LE with a byte-order mark",
       std::string("\xFF\xFEG\0r\0\xFC\0\xDF\0e\0"
                   "1\0",
                   14),
       true},
      {"UTF-16 BE with a byte-order mark",
       std::string("\xFE\xFF\0G\0r\0\xFC\0\xDF\0e\0"
                   "1",
                   14),
       true},
      {"Windows-1252",
       "Gr\xFC\xDF"
       "e1\r\n",
       true},
      {"the second line",
       "Grusse1\r\nGr\xFC\xDF"
       "e1\r\n",
       true},
      {"no line is it",
       "Grusse1\nGr\xC3\xBC\xC3\x9F"
       "e2\n",
       false},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = Path("pw" + std::to_string(number++) + ".txt");
    ASSERT_EQ(platform::WriteFileAtomically(file, c.contents), 0);
    const auto result = Run({"get", db_, "k", "--password-file", file});
    if (c.opens) {
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_EQ(result.out, "secret stuff");
    } else {
      EXPECT_NE(result.exitStatus, 0);
      EXPECT_EQ(result.err, "The password you have provided is invalid\n");
    }
  }
  ASSERT_EQ(platform::WriteFileAtomically(Path("cjk.txt"), "\xEF\xBB\xBF\xE6\x97\xA5"), 0);
  const auto refused = Run({"get", db_, "k", "--password-file", Path("cjk.txt")});
  EXPECT_NE(refused.exitStatus, 0);
  EXPECT_NE(refused.err.find("line 1 holds a character that Windows-1252 cannot hold"),
            std::string::npos)
      << refused.err;
}

TEST_F(QdbTool, ParallelPutsEitherLandOrReportTheFileInUse) {
  // Writers that close rename a new file over the name while others wait to
  // open it: no put may report success for an item the file then lacks.
  constexpr int kWriters = 30;
  ASSERT_EQ(Run({"put", db_, "first"}, "0").exitStatus, 0);
  std::vector<testing_support::ProgramResult> results(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([this, i, &results] {
      results[i] = RunProgramWithin(120, Tool(), {"put", db_, "k" + std::to_string(i)},
                                    std::string(1000 + i, 'x'));
    });
  }
  for (auto& writer : writers) writer.join();

  std::set<std::string> expected = {"first"};
  for (int i = 0; i < kWriters; ++i) {
    const auto& result = results[i];
    ASSERT_FALSE(result.timedOut) << "put " << i << " did not end";
    if (result.exitStatus == 0) {
      expected.insert("k" + std::to_string(i));
    } else {
      // Windows may add its own reason: "...program: Sharing violation".
      const std::string inUse = "The file " + db_ + " seems to be in use by another program";
      const bool saysInUse = result.err == inUse + "\n" || result.err.rfind(inUse + ": ", 0) == 0;
      EXPECT_TRUE(saysInUse) << "put " << i << ": " << result.err;
    }
  }
  EXPECT_GT(expected.size(), 1u) << "no put got through";
  EXPECT_EQ(ListedKeys(db_), expected);
  EXPECT_EQ(Run({"verify", db_}).exitStatus, 0);
}

#ifndef _WIN32
// Starts `qdbtool args` with its working files in `tempFolder` and its
// standard output into a pipe; the pipe's reading end, or -1.
int StartWithPipe(const std::vector<std::string>& args, const std::string& tempFolder,
                  const std::string& errFile, pid_t& child) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const std::string& tool = testing_support::QdbToolProgram();
  child = ::fork();
  if (child == 0) {
    ::setenv("TMPDIR", tempFolder.c_str(), 1);
    ::dup2(ends[1], 1);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::close(ends[0]);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(tool.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  return ends[0];
}

// Waits up to a minute; the wait status, or -1 when the child had to be killed.
int WaitWithin(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  // With WNOHANG the call returns 0 while the child runs, so the loop can watch the deadline
  // between polls.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

TEST_F(QdbTool, AClosedPipeOrAnInterruptionLeavesNoWorkingFile) {
  // The item is far larger than a pipe holds, so the tool is still writing
  // it, with its working files open, when the reader stops.
  const std::string big = Path("big.kmx");
  ASSERT_EQ(Run({"put", big, "k"}, std::string(10 << 20, 'b')).exitStatus, 0);
  const std::string temp = Path("tmp");
  ASSERT_TRUE(platform::CreateFolder(temp));
  for (const bool interrupt : {false, true}) {
    for (const std::string command : {"get", "dump"}) {
      SCOPED_TRACE(std::string(interrupt ? "SIGINT " : "closed pipe ") + command);
      pid_t child = -1;
      std::vector<std::string> args = {command, big};
      if (command == "get") args.push_back("k");
      const int out = StartWithPipe(args, temp, Path("err.txt"), child);
      ASSERT_GE(out, 0);
      char first[10];
      ASSERT_EQ(::read(out, first, sizeof first), static_cast<ssize_t>(sizeof first));
      if (interrupt) ::kill(child, SIGINT);
      ::close(out);
      const int status = WaitWithin(child);
      ASSERT_NE(status, -1) << "the tool did not end";
      if (interrupt) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
      } else {
        // As `head` users expect: quiet, exit status 0, not death by SIGPIPE.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(testing_support::ReadFile(Path("err.txt")), "");
      }
      EXPECT_TRUE(platform::ListFolder(temp).empty());
    }
  }
}
#endif

}  // namespace
