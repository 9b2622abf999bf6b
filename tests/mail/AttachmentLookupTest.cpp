#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/AttachmentLookup.h"
#include "platform/Files.h"
#include "support/TempFolder.h"

namespace {

using mail::AttachmentLookup;
using testing_support::NativePath;
using testing_support::TempFolder;
using testing_support::WriteFile;
using Way = AttachmentLookup::Way;

struct LookupCase {
  const char* description;
  std::string written;
  Way way;
  std::string found;  // relative to the temporary folder, "/" between folders
};

TEST(AttachmentLookup, TriesAsWrittenThenSourceThenDriveThenTail) {
  TempFolder temp;
  for (const char* file :
       {"src/Attach/report.pdf", "src/rel/a.txt", "src/report.pdf", "src/Both/b.txt",
        "old-c/Docs/d.txt", "old-c/Both/b.txt", "elsewhere/abs.txt", "outside/up.txt",
        "src/Attach/sub/x", "src/Climb/up.txt"}) {
    testing_support::MakeFolders(platform::ExtractFilePath(temp / NativePath(file)));
    WriteFile(temp / NativePath(file), file);
  }
  testing_support::MakeFolders(temp / NativePath("src/Attach/folder.pdf/"));
  const AttachmentLookup lookup(temp / NativePath("src/"),
                                {{'c', temp / "old-c"}, {'E', temp / NativePath("none/")}});
  const LookupCase cases[] = {
      {"absolute and there", temp / NativePath("elsewhere/abs.txt"), Way::AsWritten,
       "elsewhere/abs.txt"},
      {"relative, against the source", "rel\\a.txt", Way::SourceRelative, "src/rel/a.txt"},
      {"drive letter mapped", "C:\\Docs\\d.txt", Way::Drive, "old-c/Docs/d.txt"},
      {"drive letter in either case", "c:\\Docs\\d.txt", Way::Drive, "old-c/Docs/d.txt"},
      {"drive mapping before the tail", "C:\\Both\\b.txt", Way::Drive, "old-c/Both/b.txt"},
      {"drive path climbing no higher than its root", "C:\\..\\x\\..\\Docs\\d.txt", Way::Drive,
       "old-c/Docs/d.txt"},
      {"tail below the source", "C:\\Program Files\\Torvane\\TR35\\Attach\\report.pdf", Way::Tail,
       "src/Attach/report.pdf"},
      {"tail of a mapped drive that lacks the file", "E:\\Torvane\\Attach\\report.pdf", Way::Tail,
       "src/Attach/report.pdf"},
      {"tail of a relative path", "Old\\Attach\\report.pdf", Way::Tail, "src/Attach/report.pdf"},
      {"longest tail first", "D:\\x\\Attach\\sub\\x", Way::Tail, "src/Attach/sub/x"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.description);
    const AttachmentLookup::Found found = lookup.Find(c.written);
    EXPECT_EQ(found.way, c.way);
    EXPECT_EQ(found.path, temp / NativePath(c.found));
  }
  const std::string notFound[] = {
      "D:\\Docs\\d.txt",                 // no mapping, and no such tail below the source
      "C:\\Elsewhere\\report.pdf",       // a file name alone is no tail
      "C:\\Files\\Attach\\folder.pdf",   // a folder is no attachment file
      "C:\\a\\..\\..\\outside\\up.txt",  // a tail may not climb out of the source
      "..\\outside\\up.txt",             // nor a relative path, against the source
      "rel\\..\\..\\outside\\up.txt",    // however deep it starts
      "..\\..\\Climb\\up.txt",           // its tails are not read against the source either
      "",
  };
  for (const std::string& written : notFound) {
    SCOPED_TRACE(written);
    EXPECT_EQ(lookup.Find(written).way, Way::NotFound);
  }
}

TEST(AttachmentLookup, TellsPathsOutsideTheSourceFolderAsText) {
  TempFolder temp;
  const AttachmentLookup lookup(temp / NativePath("src/"), {});
  const struct {
    std::string path;
    bool outside;
  } cases[] = {
      {temp / NativePath("src/Attach/report.pdf"), false},
      {temp / NativePath("src/a/../report.pdf"), false},
      {temp / NativePath("src/../outside/up.txt"), true},
      {temp / NativePath("src/a/../../src2/x"), true},
      {temp / NativePath("src2/x"), true},  // the folder's name is not its prefix
      {temp / NativePath("src/"), true},    // the folder itself is no file in it
      {temp / NativePath("elsewhere/abs.txt"), true},
      {"relative/name.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(lookup.IsOutsideSourceFolder(c.path), c.outside);
  }
}

TEST(AttachmentLookup, APathIsLookedForOnceInARun) {
  TempFolder temp;
  testing_support::MakeFolders(temp / NativePath("src/Attach/"));
  WriteFile(temp / NativePath("src/Attach/report.pdf"), "pdf");
  const AttachmentLookup lookup(temp / NativePath("src/"), {});
  std::vector<std::string> tried;
  const auto take = [&tried](const std::string& path) {
    tried.push_back(path);
    return platform::FileExists(path);
  };
  struct Case {
    const char* written;
    Way way;
    size_t firstTries;  // places tried the first time; the second time
    size_t laterTries;  // the one place it was found, or none
  };
  // The path as written is a place only where "C:" means a drive; then the
  // three tails of at least a folder and the file.
#ifdef _WIN32
  constexpr size_t kPlaces = 4;
#else
  constexpr size_t kPlaces = 3;
#endif
  const Case cases[] = {
      {"C:\\Old\\TR35\\Attach\\report.pdf", Way::Tail, kPlaces, 1},
      {"C:\\Old\\TR35\\Attach\\missing.doc", Way::NotFound, kPlaces, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    tried.clear();
    EXPECT_EQ(lookup.Find(c.written, take).way, c.way);
    EXPECT_EQ(tried.size(), c.firstTries);
    const AttachmentLookup copy = lookup;  // a copy shares what was found
    for (int again = 0; again < 3; ++again) {
      tried.clear();
      EXPECT_EQ(copy.Find(c.written, take).way, c.way);
      EXPECT_EQ(tried.size(), c.laterTries);
    }
  }
  // A file that has gone since it was found is looked for anew.
  platform::DeleteFile(temp / NativePath("src/Attach/report.pdf"));
  tried.clear();
  EXPECT_EQ(lookup.Find("C:\\Old\\TR35\\Attach\\report.pdf", take).way, Way::NotFound);
  EXPECT_EQ(tried.size(), 1u + kPlaces);
}

TEST(AttachmentLookup, ParsesDriveMappings) {
  mail::DriveMapping mapping{};
  ASSERT_TRUE(mail::ParseDriveMapping("d:=/mnt/old d", mapping));
  // The letter comes back in upper case although it was given as d.
  EXPECT_EQ(mapping.letter, 'D');
  EXPECT_EQ(mapping.folder, "/mnt/old d");
  // Each text breaks one part of the form letter, colon, equals sign, folder: "C:=" has no folder,
  // "1:=/x" no letter, and "C:/x" no equals sign.
  for (const char* bad : {"", "C:", "C:=", "C=/x", "1:=/x", "CC:=/x", "C:/x"}) {
    EXPECT_FALSE(mail::ParseDriveMapping(bad, mapping)) << bad;
  }
}

}  // namespace
