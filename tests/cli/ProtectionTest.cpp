// A protected source mailbox: its converted mailbox is reported as written
// without protection, or, with --keep-protection, is written protected with
// the same password.
#include <gtest/gtest.h>

#include <string>

#include "qdb/QDB.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::NativePath;
using testing_support::TempFolder;

TEST(Protection, IsReportedLostOrKeptWithTheSamePassword) {
  TempFolder temp;
  testing_support::CopyTree(VI36_SAMPLES_DIR, temp / "samples");
  const std::string source = temp / NativePath("samples/tr35");
  const std::string passwordFile = temp / NativePath("samples/tr35-password.txt");
  const std::string password =
      testing_support::ReadFile(passwordFile)
          .substr(0, testing_support::ReadFile(passwordFile).find_first_of("\r\n"));
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "lost");
    const std::string dest = temp / (keep ? "kept" : "lost");
    std::vector<std::string> arguments{"--password-file", passwordFile, source, dest};
    if (keep) arguments.insert(arguments.begin(), "--keep-protection");
    const auto result = testing_support::RunProgram(CliProgram(), arguments, "", temp.Path());
    EXPECT_EQ(result.exitStatus, 1) << result.err;  // the sample's damaged mailbox
    const std::string converted = dest + NativePath("/Mail/Work/Private.kmx");
    // Only the protected mailbox is named, and only when its protection is lost.
    const std::string line = "Written without password protection: " + converted + "\n";
    size_t named = 0;
    for (size_t at = result.out.find("Written without password protection");
         at != std::string::npos;
         at = result.out.find("Written without password protection", at + 1)) {
      ++named;
    }
    EXPECT_EQ(named, keep ? 0u : 1u) << result.out;
    EXPECT_EQ(result.out.find(line) != std::string::npos, !keep) << result.out;

    int asked = 0;
    qdb::TQDB mailbox;
    mailbox.SetReadOnly(true);
    mailbox.OnDemandPassword = [&](qdb::TQDB&, qdb::TPassword& given) {
      ++asked;
      given = password;
    };
    mailbox.SetFileName(converted);
    EXPECT_EQ(mailbox.IsProtected(), keep);
    EXPECT_EQ(asked, keep ? 1 : 0);
    EXPECT_GT(mailbox.Count(), 0);
    mailbox.SetFileName("");
  }
}

}  // namespace
