// A mailbox that takes in attachment files is no more readable than they
// are, paths that climb out of the installation with ".." are not read
// against it, and the files taken from outside it are listed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>

#include "SampleWriter.h"
#include "mail/TR3Message.h"
#include "platform/Files.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string kCli = VI36_BINARY_DIR "/src/cli/vi36dova-cli";

#ifndef _WIN32
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

mail::cTR3Message MessageNaming(const std::string& subject,
                                const std::vector<std::string>& attachments) {
  mail::cTR3Message message;
  mail::tr3m_Reset(message);
  message.Text5 = subject;
  message.HasAttachments = true;
  for (const std::string& path : attachments) message.AttachmentFiles.Add(path);
  return message;
}

TEST(PrivateAttachments, AMailboxIsNoMoreReadableThanWhatItTookIn) {
  TempFolder temp;
  const std::string source = temp / "src";
  sample::SampleOptions options;
  options.messages = 3;
  options.mailboxes = 1;
  sample::WriteInstallation(source, options);
  testing_support::MakeFolders(temp / "private");
  testing_support::MakeFolders(source + "/Attachments");
  const std::string secret = temp / "private/key.txt";
  const std::string group = temp / "private/team.txt";
  const std::string inside = source + "/Attachments/inside.txt";
  WriteFile(secret, "secret");
  WriteFile(group, "team");
  WriteFile(inside, "inside");
  ::chmod(secret.c_str(), 0600);
  ::chmod(group.c_str(), 0640);
  ::chmod(inside.c_str(), 0644);
  const std::string climbing = "..\\private\\key.txt";

  struct Case {
    const char* mailbox;
    std::vector<std::string> attachments;
    unsigned sourceMode;
    unsigned expected;
  };
  const Case cases[] = {
      {"Secret", {inside, secret}, 0644, 0600},
      {"Team", {group, secret + "-gone"}, 0644, 0640},
      {"Open", {inside}, 0644, 0644},
      {"Climbing", {climbing}, 0644, 0644},  // not taken in
      {"OwnSource", {inside}, 0600, 0600},
  };
  for (const Case& c : cases) {
    const std::string path = source + "/Mail/" + c.mailbox + ".trm";
    sample::WriteMailbox(path, {MessageNaming(c.mailbox, c.attachments)}, false, "");
    ::chmod(path.c_str(), c.sourceMode);
  }
  const ::mode_t umask = ::umask(022);  // the child inherits it
  const auto check = RunProgram(kCli, {"--check", "--verbose", source, temp / "out"});
  const auto run = RunProgram(kCli, {"--verbose", source, temp / "out"});
  ::umask(umask);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mailbox);
    EXPECT_EQ(ModeOf(temp / "out/Mail/Work/" + c.mailbox + ".kmx"), c.expected);
  }

  // The climbing path is missing in the forecast and in the run, not found
  // beside the installation.
  EXPECT_EQ(check.exitStatus, 0) << check.err;
  for (const auto* result : {&check, &run}) {
    EXPECT_NE(result->out.find("  " + climbing + " (1 message)\n"), std::string::npos)
        << result->out;
  }
  // Each file from outside the installation is listed once; none from inside.
  const std::string listed = "Attachment taken from outside the source folder: ";
  EXPECT_NE(run.out.find(listed + secret + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(listed + group + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(listed + secret, run.out.find(listed + secret) + 1), std::string::npos);
  EXPECT_EQ(run.out.find(listed + inside), std::string::npos) << run.out;
  // Without --verbose the paths are not listed.
  const auto quiet = RunProgram(kCli, {source, temp / "out2"});
  EXPECT_EQ(quiet.exitStatus, 0) << quiet.err;
  EXPECT_EQ(quiet.out.find(listed), std::string::npos) << quiet.out;
}
#endif

}  // namespace
