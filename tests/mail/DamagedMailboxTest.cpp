// Which failures of opening a mailbox say that the mailbox itself is damaged,
// and so call for its rescue.
#include <gtest/gtest.h>

#include <string>

#include "mail/DamagedMailbox.h"
#include "platform/Files.h"
#include "support/TempFolder.h"

namespace {

using testing_support::NativePath;
using testing_support::TempFolder;

TEST(DamagedMailbox, OnlyTheSourceNamedNotValidIsDamaged) {
  TempFolder temp;
  testing_support::MakeFolders(temp / NativePath("Mail/"));
  const std::string source = temp / NativePath("Mail/Damaged.trm");
  testing_support::WriteFile(source, "not a database");
  const auto notValid = [](const std::string& path) {
    return "The file " + path + " is not a valid QDB file";
  };
  struct Case {
    const char* what;
    std::string error;
    bool damaged;
  };
  const Case cases[] = {
      {"named as the walk names it", notValid(source), true},
      // The walk's path and the database's may be spelled apart.
      {"named another way", notValid(temp / NativePath("Mail/./Damaged.trm")), true},
      {"another file not valid (the destination)", notValid(temp / NativePath("Mail/Other.kmx")),
       false},
      {"another failure of the source", "The file " + source + " is in use", false},
      {"the text alone", "The file  is not a valid QDB file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mail::IsDamagedMailboxError(c.error, source), c.damaged);
  }
}

}  // namespace
