// Running the migration again after the user changed what an earlier run
// wrote (in Torvane 3.6, say): the settings, address book and signature
// files the user changed or deleted are kept and reported, by plain runs and
// restarts alike, until the user asks for them to be written again; those
// left as the program wrote them take what the source holds now.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// What tells one file from another put under the same name: the inode on
// POSIX; on Windows, where the names' files are not compared, 0.
unsigned long long Identity(const std::string& path) {
#ifndef _WIN32
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<unsigned long long>(info.st_ino);
#else
  (void)path;
  return 0;
#endif
}

// Every file of the destination that a run writes whole, below the destination.
const char* const kFiles[] = {
    "Mail/Work/Settings.ini", "Contacts.ini",        "Contacts/Friends.abk",
    "Signatures.ini",         "Signatures/Work.sig", "Options.ini",
};

class ChangedFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.messages = 4;
    options.mailboxes = 1;
    sample::WriteInstallation(source_, options);
    WriteFile(source_ + NativePath("/Contacts/Friends.abk"), "Bob\r\n");
  }
  testing_support::ProgramResult Run(std::vector<std::string> arguments) {
    arguments.push_back(source_);
    arguments.push_back(dest_);
    return testing_support::RunProgram(CliProgram(), arguments, "", temp_.Path());
  }
  std::string Dest(const char* file) const { return dest_ + NativePath(std::string("/") + file); }
  // Gives every file of the source new contents, so that a run has
  // something new to write into each destination file.
  void ChangeTheSource() {
    std::string accounts = ReadFile(source_ + "/TR35_Accounts.ini");
    accounts.replace(accounts.find("alice@work.example"), 18, "alice@new.example");
    WriteFile(source_ + "/TR35_Accounts.ini", accounts);
    WriteFile(source_ + "/TR35_Contacts.ini", "[Contacts]\r\nCount=1\r\n");
    WriteFile(source_ + NativePath("/Contacts/Friends.abk"), "Bob\r\nCarol\r\n");
    WriteFile(source_ + "/TR35_Signatures.ini", "[Signatures]\r\nCount=2\r\nSig0=Work.sig\r\n");
    WriteFile(source_ + NativePath("/Signatures/Work.sig"), "-- \r\nAlice, now elsewhere\r\n");
    std::string options = ReadFile(source_ + "/TR35_Options.ini");
    options.replace(options.find("DefaultSig=Work.sig"), 19, "DefaultSig=Home.sig");
    WriteFile(source_ + "/TR35_Options.ini", options);
  }
  // The files as one run from the changed source writes them into a new destination.
  std::vector<std::string> FreshConversion() {
    const std::string fresh = dest_ + "-fresh";
    const auto result = testing_support::RunProgram(CliProgram(), {"--quiet", source_, fresh});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    std::vector<std::string> files;
    for (const char* file : kFiles)
      files.push_back(ReadFile(fresh + NativePath(std::string("/") + file)));
    return files;
  }
  TempFolder temp_;
  std::string source_ = temp_ / "src";
  std::string dest_ = temp_ / "dest";
};

TEST_F(ChangedFilesTest, WhatTheUserChangedOrDeletedIsKeptUntilOverwritingIsAsked) {
  enum class Change { None, Edited, Deleted };
  for (const Change change : {Change::None, Change::Edited, Change::Deleted}) {
    const char* name = change == Change::None     ? "unchanged"
                       : change == Change::Edited ? "edited"
                                                  : "deleted";
    SCOPED_TRACE(name);
    dest_ = temp_ / name;
    sample::WriteSettings(source_ + platform::kPathDelimiter);
    WriteFile(source_ + NativePath("/Contacts/Friends.abk"), "Bob\r\n");
    ASSERT_EQ(Run({"--quiet"}).exitStatus, 0);
    for (const char* file : kFiles) {
      if (change == Change::Edited)
        WriteFile(Dest(file), ReadFile(Dest(file)) + "Edited=in 3.6\r\n");
      if (change == Change::Deleted) platform::DeleteFile(Dest(file));
    }
    std::vector<std::string> before;
    for (const char* file : kFiles) {
      before.push_back(platform::FileExists(Dest(file)) ? ReadFile(Dest(file)) : "(none)");
    }
    ChangeTheSource();
    const std::vector<std::string> fresh = FreshConversion();

    // A plain run, and a restart, keep what the user made and say so.
    for (const std::vector<std::string>& how : {std::vector<std::string>{}, {"--restart"}}) {
      SCOPED_TRACE(how.empty() ? "plain run" : "restart");
      const auto result = Run(how);
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      for (size_t i = 0; i < std::size(kFiles); ++i) {
        SCOPED_TRACE(kFiles[i]);
        const std::string now =
            platform::FileExists(Dest(kFiles[i])) ? ReadFile(Dest(kFiles[i])) : "(none)";
        const std::string changedLine = Dest(kFiles[i]) + " changed since it was converted; kept\n";
        const std::string deletedLine =
            Dest(kFiles[i]) + " was deleted since it was converted; not written again\n";
        switch (change) {
          case Change::None:
            EXPECT_EQ(now, fresh[i]);
            EXPECT_EQ(result.out.find(Dest(kFiles[i]) + " "), std::string::npos) << result.out;
            break;
          case Change::Edited:
            EXPECT_EQ(now, before[i]);
            EXPECT_NE(result.out.find(changedLine), std::string::npos) << result.out;
            break;
          case Change::Deleted:
            EXPECT_EQ(now, "(none)");
            EXPECT_NE(result.out.find(deletedLine), std::string::npos) << result.out;
            break;
        }
      }
    }

    // Told to, a run writes them as a fresh conversion does, and then they
    // are the program's own again. (An ini file takes the run's values; a
    // key the user added stays.)
    EXPECT_EQ(Run({"--quiet", "--overwrite-changed"}).exitStatus, 0);
    for (size_t i = 0; i < std::size(kFiles); ++i) {
      const bool isIni = std::string(kFiles[i]).find("Settings.ini") != std::string::npos ||
                         std::string(kFiles[i]) == "Options.ini";
      const std::string added = change == Change::Edited && isIni ? "Edited=in 3.6\r\n" : "";
      EXPECT_EQ(ReadFile(Dest(kFiles[i])), fresh[i] + added) << kFiles[i];
    }
    // With nothing new, a run writes none of them, nor the record: each is
    // the same file as before (a write puts a new one in its place).
    std::vector<std::string> written(std::begin(kFiles), std::end(kFiles));
    written.push_back("vi36dova-converted-files.txt");
    std::vector<unsigned long long> identities;
    for (const std::string& file : written) identities.push_back(Identity(Dest(file.c_str())));
    const auto again = Run({});
    EXPECT_EQ(again.out.find("; kept"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find("not written again"), std::string::npos) << again.out;
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(Identity(Dest(written[i].c_str())), identities[i]) << written[i];
    }
  }
}

TEST_F(ChangedFilesTest, AFirstRunKeepsTheFilesOfAnExistingDestinationAndAddsTheDefaultSignature) {
  const std::string book = "[Contacts]\r\nCount=7\r\n";
  const std::string settings = "[User]\r\nName=Alice in 3.6\r\n";
  testing_support::MakeFolders(dest_ + NativePath("/Mail/Work"));
  WriteFile(Dest("Contacts.ini"), book);
  WriteFile(Dest("Mail/Work/Settings.ini"), settings);
  WriteFile(Dest("Options.ini"), "[General]\r\nWindow=1\r\n");
  const auto result = Run({});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(ReadFile(Dest("Contacts.ini")), book);
  EXPECT_EQ(ReadFile(Dest("Mail/Work/Settings.ini")), settings);
  for (const char* file : {"Contacts.ini", "Mail/Work/Settings.ini"}) {
    EXPECT_NE(result.out.find(Dest(file) +
                              " was not written by an earlier run and differs from the converted "
                              "file; kept\n"),
              std::string::npos)
        << result.out;
  }
  // The options take the one value the run adds; the rest stays.
  EXPECT_EQ(ReadFile(Dest("Options.ini")),
            "[General]\r\nWindow=1\r\n[Signatures]\r\nDefaultSig=Work.sig\r\n");
  // The files new to the destination are written as always.
  EXPECT_EQ(ReadFile(Dest("Signatures/Work.sig")),
            ReadFile(source_ + NativePath("/Signatures/Work.sig")));
  EXPECT_TRUE(platform::FileExists(Dest("Mail/Home/Settings.ini")));
}

}  // namespace
