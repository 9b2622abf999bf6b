// A mailbox damaged between its write-back and the moment it would replace
// the old file is caught by the check after writing: the mailbox fails with
// the reason and the damaged file is not put in place.
#include <gtest/gtest.h>

#include <string>

#ifdef __linux__
#include <unistd.h>
#endif

#include "SampleWriter.h"
#include "app/run/MigrationRun.h"
#include "platform/Env.h"
#include "platform/Files.h"
#include "platform/OsFile.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::TempFolder;

// Flips a byte in the middle of every new mailbox file as it is opened to be
// read back: what a disk or a driver that loses a write would give back.
class DamagingEnv : public platform::Env {
 public:
  int damaged = 0;

 protected:
  int RefuseOpen(const std::string& path, platform::OpenMode mode) override {
    // The new file beside a mailbox (without a name on Linux, else named
    // "QDD..."): written by the packer, then opened again only to be read back.
    const bool beside = InMailFolder(path) && (path.find("/proc/self/fd/") == 0 ||
                                               path.find(NativePath("/QDD")) != std::string::npos);
    if (beside && mode == platform::OpenMode::ReadWrite) written_ = path;
    if (beside && mode == platform::OpenMode::ReadOnly && path == written_) {
      readBack_ = path;
      written_.clear();
    }
    return Env::RefuseOpen(path, mode);
  }
  void Opened(platform::OsFile& file, const std::string& path) override {
    Env::Opened(file, path);
    if (path != readBack_) return;
    readBack_.clear();
    platform::OsFile writer;
    ASSERT_EQ(writer.Open(path, platform::OpenMode::ReadWrite), 0);
    const int64_t middle = writer.Size() / 2;
    char byte = 0;
    ASSERT_EQ(writer.Seek(middle, platform::SeekOrigin::Begin), middle);
    ASSERT_EQ(writer.Read(&byte, 1), 1);
    byte = static_cast<char>(byte ^ 0x20);
    ASSERT_EQ(writer.Seek(middle, platform::SeekOrigin::Begin), middle);
    ASSERT_EQ(writer.Write(&byte, 1), 1);
    ++damaged;
  }

 private:
  // Whether `path` is a file of the mail folder, also when it is a handle's
  // path ("/proc/self/fd/N", which names the file it is a link to).
  static bool InMailFolder(const std::string& path) {
    std::string target = path;
#ifdef __linux__
    char link[4096];
    const ssize_t size = ::readlink(path.c_str(), link, sizeof link);
    if (size > 0) target.assign(link, static_cast<size_t>(size));
#endif
    return target.find(NativePath("/Mail/Work/")) != std::string::npos;
  }

  std::string written_;
  std::string readBack_;
};

TEST(CheckAfterWriting, AMailboxDamagedAfterItsWriteFailsAndIsNotPutInPlace) {
#ifdef _WIN32
  // The damage comes through a second handle, which Windows refuses while
  // the program holds the new file for writing.
  GTEST_SKIP() << "Windows lets no other handle write the new file while it is read back";
#endif
  TempFolder temp;
  sample::SampleOptions options;
  options.messages = 20;
  options.mailboxes = 1;
  options.bodyBytes = 2000;  // the middle of the file is in a message
  sample::WriteInstallation(temp / "src", options);
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "checked" : "--no-verify");
    const std::string dest = temp / (checked ? "checked" : "unchecked");
    DamagingEnv env;
    app::RunRequest request{temp / "src", dest, true, false, false, {}, {}};
    request.env = &env;
    request.mailboxes.checkWritten = checked;
    testing_support::ScriptedUi ui;
    app::RunState state;
    const mail::RunReport report = app::RunMigration(request, state, ui);
    const std::string inbox = dest + NativePath("/Mail/Work/Inbox.kmx");
    if (checked) {
      EXPECT_EQ(env.damaged, 1);
      ASSERT_EQ(report.mailboxFailures.size(), 1u);
      EXPECT_NE(report.mailboxFailures[0].message.find("The mailbox written for " + inbox +
                                                       " was read back and the message written "
                                                       "under the key"),
                std::string::npos)
          << report.mailboxFailures[0].message;
      EXPECT_FALSE(platform::FileExists(inbox));
      EXPECT_EQ(report.mailboxesChecked, 0);
    } else {
      // Nothing is read back, so nothing is damaged or caught either.
      EXPECT_EQ(env.damaged, 0);
      EXPECT_TRUE(report.mailboxFailures.empty());
      EXPECT_TRUE(platform::FileExists(inbox));
    }
  }
}

}  // namespace
