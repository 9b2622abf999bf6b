// The record of the files a run wrote: what it lets a later run write, and
// that a run killed between the record and the file still knows the file.
#include <gtest/gtest.h>

#include <string>

#include "mail/ConvertedFiles.h"
#include "platform/Files.h"
#include "support/TempFolder.h"

namespace {

using mail::ConvertedFiles;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

class ConvertedFilesTest : public testing::Test {
 protected:
  std::string Dest() const { return temp_.Path() + platform::kPathDelimiter; }
  std::string File() const { return Dest() + "Settings.ini"; }
  // Puts `contents` under File() as a run with a fresh object does; the
  // record is saved as at the end of a run.
  int PutAsARun(const std::string& contents, bool overwriteChanged = false,
                std::vector<std::string>* kept = nullptr) {
    ConvertedFiles files(Dest(), overwriteChanged);
    const int error = files.Put(File(), contents, ConvertedFiles::Unrecorded::Keep,
                                [&] { return platform::WriteFileAtomically(File(), contents); });
    EXPECT_TRUE(files.Save());
    if (kept != nullptr) *kept = files.KeptFiles();
    return error;
  }
  std::string Record() const { return ReadFile(Dest() + mail::kConvertedFilesName); }
  TempFolder temp_;
};

TEST_F(ConvertedFilesTest, AKillBetweenTheRecordAndTheFileLeavesEitherContentsTheProgramsOwn) {
  ASSERT_EQ(PutAsARun("first"), 0);
  for (const bool killedAfterTheWrite : {false, true}) {
    SCOPED_TRACE(killedAfterTheWrite ? "killed after the write" : "killed before it");
    ASSERT_EQ(PutAsARun("first"), 0);
    std::string recordDuringTheWrite;
    {
      // A run that dies in its write: it never saves the record again.
      ConvertedFiles dying(Dest(), false);
      dying.Put(File(), "second", ConvertedFiles::Unrecorded::Keep, [&] {
        recordDuringTheWrite = Record();
        if (killedAfterTheWrite) WriteFile(File(), "second");
        return 0;
      });
    }
    EXPECT_NE(recordDuringTheWrite.find(' '), std::string::npos)
        << "both contents named while the file is written: " << recordDuringTheWrite;
    std::vector<std::string> kept;
    EXPECT_EQ(PutAsARun("third", false, &kept), 0);
    EXPECT_TRUE(kept.empty()) << kept.front();
    EXPECT_EQ(ReadFile(File()), "third");
  }
}

TEST_F(ConvertedFilesTest, WhatTheNextRunDoesWithTheFile) {
  struct Case {
    const char* name;
    bool recorded;        // an earlier run wrote the file
    const char* present;  // what the file holds before the run; null: no file
    bool overwriteChanged;
    const char* after;   // null: no file
    const char* keptAs;  // the report's words, empty when not kept
  };
  const Case cases[] = {
      {"as written, new contents", true, "old", false, "new", ""},
      {"changed since", true, "edited", false, "edited", " changed since it was converted; kept"},
      {"changed since, told to overwrite", true, "edited", true, "new", ""},
      {"deleted since", true, nullptr, false, nullptr,
       " was deleted since it was converted; not written again"},
      {"deleted since, told to overwrite", true, nullptr, true, "new", ""},
      {"never written, no file", false, nullptr, false, "new", ""},
      {"there before, other contents", false, "theirs", false, "theirs",
       " was not written by an earlier run and differs from the converted file; kept"},
      {"there before, the same contents", false, "new", false, "new", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DeleteFile(File());
    platform::DeleteFile(Dest() + mail::kConvertedFilesName);
    if (c.recorded) ASSERT_EQ(PutAsARun("old"), 0);
    if (c.present == nullptr) {
      platform::DeleteFile(File());
    } else if (!c.recorded || std::string(c.present) != "old") {
      WriteFile(File(), c.present);
    }
    std::vector<std::string> kept;
    EXPECT_EQ(PutAsARun("new", c.overwriteChanged, &kept), 0);
    if (c.after == nullptr) {
      EXPECT_FALSE(platform::FileExists(File()));
    } else {
      EXPECT_EQ(ReadFile(File()), c.after);
    }
    if (std::string(c.keptAs).empty()) {
      EXPECT_TRUE(kept.empty()) << kept.front();
    } else {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept[0], File() + c.keptAs);
    }
  }
}

TEST_F(ConvertedFilesTest, AFileThatHoldsWhatWouldBeWrittenIsNotWrittenAndIsTakenAsOurs) {
  WriteFile(File(), "same");  // say, by a build that kept no record
  int writes = 0;
  {
    ConvertedFiles files(Dest(), false);
    files.Put(File(), "same", ConvertedFiles::Unrecorded::Keep, [&] {
      ++writes;
      return 0;
    });
    ASSERT_TRUE(files.Save());
  }
  EXPECT_EQ(writes, 0);
  // Now the program's own: new contents replace it.
  std::vector<std::string> kept;
  EXPECT_EQ(PutAsARun("newer", false, &kept), 0);
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(ReadFile(File()), "newer");
}

TEST_F(ConvertedFilesTest, AFailedWriteLeavesTheFileAsItWas) {
  ASSERT_EQ(PutAsARun("old"), 0);
  {
    ConvertedFiles files(Dest(), false);
    EXPECT_EQ(files.Put(File(), "new", ConvertedFiles::Unrecorded::Keep, [] { return -5; }), -5);
    ASSERT_TRUE(files.Save());
  }
  EXPECT_EQ(Record().find(' '), std::string::npos) << Record();
  std::vector<std::string> kept;
  EXPECT_EQ(PutAsARun("new", false, &kept), 0);
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(ReadFile(File()), "new");
}

TEST_F(ConvertedFilesTest, ADamagedRecordNamesNoFile) {
  const std::string digest(40, 'a');
  const std::string damaged[] = {
      "",
      "no tab at all\r\n",
      digest + "\t\r\n",                        // no path
      digest.substr(1) + "\tSettings.ini\r\n",  // a digest too short
      "ZZ" + digest.substr(2) + "\tSettings.ini\r\n",
      digest + "  " + digest + "\tSettings.ini\r\n",  // an empty digest between
      std::string(3 * 1024 * 1024, '\t') + "\n\n\r\r",
  };
  for (const std::string& record : damaged) {
    SCOPED_TRACE(record.substr(0, 60));
    WriteFile(File(), "theirs");
    WriteFile(Dest() + mail::kConvertedFilesName, record);
    std::vector<std::string> kept;
    EXPECT_EQ(PutAsARun("new", false, &kept), 0);
    // Taken for a file the program did not write: kept.
    EXPECT_EQ(ReadFile(File()), "theirs");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("not written by an earlier run"), std::string::npos);
  }
}

}  // namespace
