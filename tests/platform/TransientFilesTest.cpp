// Files noted as transient are deleted when the program is interrupted, and
// the program still ends by the signal; files that were put in place are
// forgotten and stay.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/Files.h"
#include "platform/writeback/TransientFiles.h"
#include "support/TempFolder.h"

namespace {

using testing_support::TempFolder;
using testing_support::WriteFile;

#ifndef _WIN32
TEST(TransientFiles, AnInterruptionDeletesThemAndEndsBySignal) {
  TempFolder temp;
  for (const int signal : {SIGINT, SIGTERM}) {
    WriteFile(temp / "working", "w");
    WriteFile(temp / "renamed", "r");
    WriteFile(temp / "kept", "k");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::EndCleanlyOnInterrupt();
      platform::NoteTransientFile(temp / "working");
      platform::NoteTransientFile(temp / "renamed");
      // Put in place under its final name: no longer the program's to delete.
      platform::RenameFile(temp / "renamed", temp / "final");
      ::raise(signal);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(platform::FileExists(temp / "working"));
    EXPECT_TRUE(platform::FileExists(temp / "final"));
    EXPECT_TRUE(platform::FileExists(temp / "kept"));
    platform::DeleteFile(temp / "final");
  }
}
#endif

}  // namespace
