// The ".fld" folders of the mail tree are made no more open than their
// source folders, as the mailboxes are no more readable than theirs.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>

#include "SampleWriter.h"
#include "platform/Files.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::RunProgram;
using testing_support::TempFolder;

#ifndef _WIN32
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(FolderModes, FollowTheirSourceFolders) {
  TempFolder temp;
  const std::string source = temp / "src";
  sample::SampleOptions options;
  options.messages = 4;
  options.mailboxes = 1;
  sample::WriteInstallation(source, options);
  const std::string mail = source + "/Mail/";
  const ::mode_t umask = ::umask(022);  // the child inherits it
  struct Case {
    const char* folder;
    unsigned mode;
    unsigned expected;
  };
  // A folder the owner cannot write into still gets the owner's full access:
  // the run writes its mailboxes there.
  const Case cases[] = {{"Private.fld", 0700, 0700},
                        {"Team.fld", 0750, 0750},
                        {"Open.fld", 0777, 0755},
                        {"Frozen.fld", 0555, 0755}};
  for (const Case& c : cases) {
    testing_support::MakeFolders(mail + c.folder);
    sample::WriteMailbox(mail + c.folder + "/Box.trm", {}, false, "");
    ASSERT_EQ(::chmod((mail + c.folder).c_str(), c.mode), 0);
  }
  const auto run = RunProgram(CliProgram(), {"--quiet", source, temp / "out"});
  ::umask(umask);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string made = temp / "out/Mail/Work/" + c.folder;
    EXPECT_EQ(ModeOf(made), c.expected);
    EXPECT_TRUE(platform::FileExists(made + "/Box.kmx"));
    ::chmod((mail + c.folder).c_str(), 0700);  // for the clean-up
  }
}
#endif

}  // namespace
