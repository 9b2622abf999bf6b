// The database's working files: where they go, and how a new one is made and
// named (platform::CreateUniqueFile in that folder).
#include <gtest/gtest.h>

#include <set>

#include "QDBTestSupport.h"
#include "platform/Collation.h"
#include "platform/OsErrors.h"
#include "platform/writeback/WorkingFile.h"

namespace qdbtest {
namespace {

constexpr char kSep = platform::kPathDelimiter;

class TempFiles : public QDBTest {};

// The root of the file system the tests run on: "/", or the drive of the
// working folder ("Z:\" under Wine).
std::string RootOf(const std::string& folder) {
  // Only the drive form uses the expanded path: its first three characters are the letter, the
  // colon and the separator.
  const std::string expanded = platform::ExpandFileName(folder);
  return kSep == '/' ? std::string("/") : expanded.substr(0, 3);
}

TEST_F(TempFiles, TheSettingLosesItsTrailingSeparatorsExceptARootOne) {
  struct Case {
    std::string setting;
    bool exists;
    std::string afterwards;  // the setting as kept
    std::string folder;      // what TempFolder answers
  };
  const std::string root = RootOf(tempFolder_);
  const std::string missing = Path("missing");
  const Case cases[] = {
      {tempFolder_, true, tempFolder_, tempFolder_},
      {tempFolder_ + kSep, true, tempFolder_, tempFolder_},
      {tempFolder_ + kSep + kSep, true, tempFolder_, tempFolder_},
      {root, true, root, root},
      {missing + kSep, false, missing, platform::SystemTempFolder()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    platform::Env env;
    env.SetTempDirectory(c.setting);
    EXPECT_EQ(env.TempDirectoryExists(), c.exists);
    EXPECT_EQ(env.TempDirectory(), c.afterwards);
    EXPECT_EQ(env.TempFolder(), c.folder);
  }
  platform::Env unset;
  EXPECT_FALSE(unset.TempDirectoryExists());
  EXPECT_EQ(unset.TempFolder(), platform::SystemTempFolder());
  EXPECT_EQ(platform::Env::Default().TempFolder(), platform::SystemTempFolder());
}

TEST_F(TempFiles, DotsInTheSettingAreResolved) {
  platform::Env env;
  env.SetTempDirectory(folder_ + kSep + ".." + kSep + platform::ExtractFileName(folder_) + kSep +
                       "." + kSep + "temp" + kSep);
  EXPECT_TRUE(env.TempDirectoryExists());
  EXPECT_EQ(env.TempFolder(), tempFolder_);
}

TEST_F(TempFiles, NewFilesAreEmptyUniqueAndNamedByTheirPrefix) {
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    platform::OsFile file;
    int error = 0;
    const std::string name = env_.CreateUniqueFile(env_.TempFolder(), "QDT", file, error);
    ASSERT_FALSE(name.empty()) << error;
    file.Close();
    EXPECT_EQ(platform::ExtractFilePath(name), tempFolder_ + kSep);
    const std::string leaf = platform::ExtractFileName(name);
    EXPECT_EQ(leaf.substr(0, 3), "QDT") << leaf;
    std::string extension = leaf.substr(leaf.size() - 4);
    for (char& c : extension) c = static_cast<char>(platform::FoldCase(c));
    EXPECT_EQ(extension, ".tmp") << leaf;
    EXPECT_EQ(ReadFile(name), "");
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);
  EXPECT_EQ(WorkingFiles().size(), 20u) << "each name is a file of its own";
  for (const auto& name : names) platform::DeleteFile(name);
}

TEST_F(TempFiles, ANewFileIsHeldOpenForWriting) {
  platform::OsFile file;
  int error = 0;
  const std::string name = platform::CreateUniqueFile(tempFolder_, "QDB", file, error);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(error, 0);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Write("abc", 3), 3);
  file.Close();
  EXPECT_EQ(ReadFile(name), "abc");
  platform::DeleteFile(name);
}

TEST_F(TempFiles, AFolderThatCannotHoldFilesGivesNoNameAndTheReason) {
  platform::OsFile file;
  int error = 0;
  EXPECT_EQ(platform::CreateUniqueFile(Path("missing"), "QDB", file, error), "");
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(platform::ClassifyOsError(error), platform::OsErrorKind::NotFound);
  EXPECT_EQ(platform::ListFolder(folder_).size(), 1u) << "only the working folder";
}

}  // namespace
}  // namespace qdbtest
