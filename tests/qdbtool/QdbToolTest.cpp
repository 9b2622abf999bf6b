// qdbtool end to end: each command's output contract, and errors as one
// line on standard error with a non-zero exit.
#include <gtest/gtest.h>

#include <random>

#include "platform/Files.h"
#include "qdb/Packing.h"
#include "qdb/Password.h"
#include "qdb/QDB.h"
#include "qdb/TempFiles.h"
#include "support/RunProgram.h"

namespace {

using testing_support::RunProgram;

class QdbTool : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::mt19937 random{std::random_device{}()};
    // Absolute in the platform's own form, as the tool's messages name files.
    folder_ = platform::ExpandFileName(VI36_BINARY_DIR) + platform::kPathDelimiter +
              "qdbtool-tests-" + std::to_string(random());
    platform::CreateFolder(folder_);
    db_ = Path("mail.qdb");
  }
  void TearDown() override {
    for (const auto& e : platform::ListFolder(folder_)) platform::DeleteFile(Path(e.name));
  }

  std::string Path(std::string_view name) const {
    return folder_ + platform::kPathDelimiter + std::string(name);
  }

  testing_support::ProgramResult Run(std::vector<std::string> args, const std::string& input = "") {
    return RunProgram(std::string(VI36_BINARY_DIR) + "/tools/qdbtool/qdbtool", args, input);
  }

  std::string folder_;
  std::string db_;
};

TEST_F(QdbTool, PutListGetDeleteInfoVerify) {
  ASSERT_EQ(Run({"put", db_, "b"}, "bravo").exitStatus, 0);
  ASSERT_EQ(Run({"put", db_, "a", "--compress"}, std::string(1000, 'z')).exitStatus, 0);
  ASSERT_EQ(Run({"put", db_, "c"}, std::string("\0\1\2", 3)).exitStatus, 0);

  auto list = Run({"list", db_});
  EXPECT_EQ(list.exitStatus, 0);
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
  // A damaged file: an entry that points past the data section.
  std::string bad =
      std::string("QDB\0", 4) + std::string("\2\0\0\0", 4) + "ab" + std::string("QIX\0", 4) +
      std::string("\22\0\0\0", 4) + std::string("\1\0\0\0", 4) + std::string("x\0", 2) +
      std::string("\0\0\0\0", 4) + std::string("\11\0\0\0", 4) + std::string("\0\0\0\0", 4);
  ASSERT_EQ(platform::WriteFileAtomically(Path("bad.qdb"), bad), 0);
  const auto verify = Run({"verify", Path("bad.qdb")});
  EXPECT_NE(verify.exitStatus, 0);
  EXPECT_EQ(verify.err, "The item 'x' lies outside the data section\n");
  const auto garbage = Run({"list", Path("nothing-like-it.bin")});
  EXPECT_EQ(garbage.exitStatus, 0) << "a missing file is created empty";
  ASSERT_EQ(platform::WriteFileAtomically(Path("junk.qdb"), "junk"), 0);
  const auto junk = Run({"info", Path("junk.qdb")});
  EXPECT_NE(junk.exitStatus, 0);
  EXPECT_EQ(junk.err, "The file " + Path("junk.qdb") + " is not a valid QDB file\n");
}

TEST_F(QdbTool, HelpVersionAndUsage) {
  // The manual page and the packages are made from these two answers.
  const auto version = Run({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, std::string("qdbtool ") + VI36_VERSION + "\n");
  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* command : {"list", "get", "put", "delete", "verify", "info", "--version"}) {
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  }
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

  const auto without = Run({"get", db_, "k"});
  EXPECT_NE(without.exitStatus, 0);
  EXPECT_EQ(without.err, "The password you have provided is invalid\n");
  const auto with = Run({"get", db_, "k", "--password-file", Path("pw.txt")});
  EXPECT_EQ(with.exitStatus, 0);
  EXPECT_EQ(with.out, "secret stuff");
  EXPECT_NE(Run({"info", db_, "--password-file", Path("pw.txt")}).out.find("protected\tyes"),
            std::string::npos);
}

}  // namespace
