#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "support/FaultInjectionEnv.h"
#include "support/TempFolder.h"

namespace {

using platform::IniFile;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(IniFile, ReadsSectionsInFileOrderAndValuesIgnoringCase) {
  TempFolder temp;
  WriteFile(temp / "a.ini",
            "; comment\n[Zulu]\nKey=zulu value\n[alpha]\r\n  Name =  padded  \r\n"
            "Quoted=\"  kept  \"\n[ZULU]\nKey=second\n[Mid]\nEmpty=\n");
  const IniFile ini(temp / "a.ini");
  // "[ZULU]" differs from "[Zulu]" only in case, so it adds no second entry; the list keeps the
  // first spelling and the file's order, unsorted.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Zulu", "alpha", "Mid"}));
  EXPECT_EQ(ini.ReadString("ALPHA", "name", "?"), "padded");
  // Spaces around a bare value are trimmed, as with "padded" above; quotes protect them and are
  // themselves taken off.
  EXPECT_EQ(ini.ReadString("alpha", "Quoted", "?"), "  kept  ");
  EXPECT_EQ(ini.ReadString("zulu", "KEY", "?"), "zulu value");  // the first section wins
  EXPECT_EQ(ini.ReadString("Mid", "Empty", "default"), "");     // present but empty
  EXPECT_EQ(ini.ReadString("Mid", "Missing", "default"), "default");
  EXPECT_EQ(ini.ReadString("Nowhere", "Key", "default"), "default");
}

TEST(IniFile, AMissingFileReadsAsEmptyAndOpeningTouchesNothing) {
  TempFolder temp;
  const IniFile ini(temp / "missing.ini");
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
  // Constructing and reading must not create the file; only a write may do that.
  EXPECT_FALSE(platform::FileExists(temp / "missing.ini"));
}

TEST(IniFile, ValuesAreBytesUnchangedAndCutAt2047Characters) {
  TempFolder temp;
  const std::string latin1 = "M\xFCller \xA9 \x80";
  const std::string longValue(3000, 'x');
  WriteFile(temp / "a.ini", "[S]\r\nLatin=" + latin1 + "\r\nLong=" + longValue + "\r\n");
  const IniFile ini(temp / "a.ini");
  EXPECT_EQ(ini.ReadString("S", "Latin", ""), latin1);
  // The stored value has 3000 characters, so the last 953 are dropped without an error.
  EXPECT_EQ(ini.ReadString("S", "Long", ""), std::string(2047, 'x'));
}

TEST(IniFile, EverySectionIsSeenHoweverLongTheList) {
  TempFolder temp;
  // 200 names of 100 characters: more than a 16 KiB list of names would hold.
  std::string contents;
  std::vector<std::string> written;
  for (int i = 0; i < 200; ++i) {
    written.push_back(std::to_string(1000 + i) + std::string(96, 'n'));
    contents += "[" + written.back() + "]\r\nKey=" + std::to_string(i) + "\r\n";
  }
  contents += "[" + written.back() + "]\r\nKey=repeated\r\n";  // listed once, first one read
  WriteFile(temp / "a.ini", contents);
  EXPECT_EQ(IniFile(temp / "a.ini").ReadSections(), written);
  const platform::IniSnapshot snapshot(temp / "a.ini");
  EXPECT_EQ(snapshot.Sections(), written);
  EXPECT_EQ(snapshot.ReadString(written.back(), "key", ""), "199");
}

TEST(IniSnapshot, ReadsEveryValueAsIniFileDoes) {
  TempFolder temp;
  const std::string path = temp / "a.ini";
  WriteFile(path,
            "Stray=before any section\n[Zulu]\nKey=zulu value\nKey=second key\n[alpha]\r\n"
            "  Name =  padded  \r\nQuoted=\"  kept  \"\n;Key=comment\n[ZULU]\nKey=second\n"
            "Other=only in the repeat\n[Mid]\nEmpty=\nLong=" +
                std::string(3000, 'x') + "\n");
  const IniFile file(path);
  const platform::IniSnapshot snapshot(path);
  EXPECT_EQ(snapshot.Sections(), file.ReadSections());
  const std::pair<const char*, const char*> reads[] = {
      {"zulu", "KEY"},    {"ALPHA", "name"}, {"alpha", "Quoted"}, {"alpha", ";Key"},
      {"Zulu", "Other"},  {"Mid", "Empty"},  {"Mid", "Missing"},  {"Mid", "Long"},
      {"Nowhere", "Key"}, {"", "Stray"},
  };
  for (const auto& [section, key] : reads) {
    SCOPED_TRACE(std::string(section) + "/" + key);
    EXPECT_EQ(snapshot.ReadString(section, key, "default"),
              file.ReadString(section, key, "default"));
  }
  EXPECT_EQ(snapshot.ReadString("Zulu", "Other", "default"), "default");
  EXPECT_EQ(snapshot.ReadString("Mid", "Long", "").size(), IniFile::kMaxValueLength);
  EXPECT_TRUE(platform::IniSnapshot(temp / "missing.ini").Sections().empty());
  // Read through its Env: a file the Env will not let be read reads as empty.
  testing_support::FaultInjectionEnv unreadable;
  unreadable.Refuse(path, testing_support::FaultInjectionEnv::Refused::Reading);
  EXPECT_TRUE(platform::IniSnapshot(path, unreadable).Sections().empty());
  EXPECT_TRUE(IniFile(path, unreadable).ReadSections().empty());
}

TEST(IniFile, WritesReplaceInPlaceAndLeaveEveryOtherLineAsItWas) {
  TempFolder temp;
  const std::string path = temp / "a.ini";
  WriteFile(path, "; keep me\n[User]\nname=old\nOther = x \n\n[POP3]\r\nAddr=a\r\n");
  IniFile ini(path);
  ini.WriteString("user", "NAME",
                  "new value");             // replaced in place, key spelling and line end kept
  ini.WriteString("User", "Email", "e@x");  // added after the section's last line
  ini.WriteString("SMTP", "Port", "25");    // new section at the end
  // The file is read while ini is still alive, so WriteString itself must bring the change to
  // disk. The replaced line keeps its bare \n, while added lines end in \r\n whatever their
  // neighbours use. Email goes before the blank line that separates the sections, not after it.
  EXPECT_EQ(ReadFile(path),
            "; keep me\n[User]\nname=new value\nOther = x \nEmail=e@x\r\n\n[POP3]\r\nAddr=a\r\n"
            "[SMTP]\r\nPort=25\r\n");
  EXPECT_EQ(ini.ReadString("User", "name", ""), "new value");
}

TEST(IniFile, ValuesWrittenTogetherLandAsOneWriteOfEachWouldOrNotAtAll) {
  TempFolder temp;
  const std::string original = "; keep me\n[User]\nname=old\nOther = x \n\n[POP3]\r\nAddr=a\r\n";
  const std::vector<platform::IniValue> values{{"user", "NAME", "new value"},
                                               {"User", "Email", "e@x"},
                                               {"SMTP", "Port", "25"},
                                               {"SMTP", "Port", "26"}};
  const std::string oneByOne = temp / "one-by-one.ini";
  WriteFile(oneByOne, original);
  for (const auto& value : values)
    IniFile(oneByOne).WriteString(value.section, value.key, value.value);
  const std::string together = temp / "together.ini";
  WriteFile(together, original);
  IniFile(together).WriteStrings(values);
  EXPECT_EQ(ReadFile(together), ReadFile(oneByOne));

  // A failure at any write leaves the file as it was: no value lands alone.
  testing_support::FaultInjectionEnv env;
  bool fired = true;
  for (int64_t nth = 1; fired; ++nth) {
    SCOPED_TRACE(nth);
    const std::string path = temp / "failing.ini";
    WriteFile(path, original);
    env.FailWrite(nth, platform::OsErrorOf(platform::OsErrorKind::DiskFull));
    bool raised = false;
    try {
      IniFile(path, env).WriteStrings(values);
    } catch (const platform::EIniFileError&) {
      raised = true;
    }
    fired = env.FaultFired();
    env.FailWrite(0, 0);
    EXPECT_EQ(raised, fired);
    EXPECT_EQ(ReadFile(path), fired ? original : ReadFile(oneByOne));
  }
}

TEST(IniFile, ANewFileGetsCrLfLinesInWriteOrder) {
  TempFolder temp;
  IniFile ini(temp / "new.ini");
  // An empty value still writes its key, as "Name=".
  ini.WriteString("User", "Name", "");
  ini.WriteString("User", "Email", "a@b");
  ini.WriteString("POP3", "Addr", "pop");
  EXPECT_EQ(ReadFile(temp / "new.ini"), "[User]\r\nName=\r\nEmail=a@b\r\n[POP3]\r\nAddr=pop\r\n");
}

TEST(IniFile, AFileWithoutAFinalLineEndGetsOneBeforeAnAddedLine) {
  TempFolder temp;
  WriteFile(temp / "a.ini", "[S]\nA=1");
  IniFile ini(temp / "a.ini");
  ini.WriteString("S", "B", "2");
  // The missing line end is supplied as \r\n, although the file's other line uses \n; without it
  // the new key would run on into "A=1".
  EXPECT_EQ(ReadFile(temp / "a.ini"), "[S]\nA=1\r\nB=2\r\n");
}

TEST(IniFile, AFailedWriteRaisesWithThePathAndLeavesNoTrace) {
  TempFolder temp;
  // WriteString does not create missing parent folders, so this path fails with a not-found error.
  const std::string inMissingFolder = temp / "no-such-folder/Settings.ini";
  IniFile ini(inMissingFolder);
  try {
    ini.WriteString("User", "Name", "x");
    FAIL() << "no error";
  } catch (const platform::EIniFileError& error) {
    EXPECT_EQ(error.Message(), "Unable to write to " + inMissingFolder + ": " +
                                   platform::OsErrorText(error.OsError()));
    EXPECT_EQ(platform::ClassifyOsError(error.OsError()), platform::OsErrorKind::NotFound);
  }
  // A folder standing where the file should be is not replaced.
  testing_support::MakeFolders(temp / "taken.ini");
  IniFile blocked(temp / "taken.ini");
  EXPECT_THROW(blocked.WriteString("S", "K", "v"), platform::EIniFileError);
  EXPECT_TRUE(platform::FolderExists(temp / "taken.ini"));
  // The folder taken.ini still exists at this point, so an empty text also shows that ListTree
  // does not mention empty folders.
  EXPECT_EQ(testing_support::ListTree(temp.Path()), "");  // no stray new files
}

TEST(IniFile, AWriteReplacesTheFileInOneStep) {
  TempFolder temp;
  const std::string path = temp / "a.ini";
  WriteFile(path, "[S]\r\nK=old\r\n");
  // A reader holding the old file keeps seeing the old bytes: the file is
  // replaced by a rename, never rewritten in place.
  platform::OsFile before;
  // The reader has to be open before the write, so that its handle belongs to the old file.
  ASSERT_EQ(before.Open(path, platform::OpenMode::ReadOnly), 0);
  IniFile(path).WriteString("S", "K", "new");
  char bytes[32] = {};
  const int64_t got = before.Read(bytes, sizeof bytes);
  // The old contents are 12 bytes and fit the buffer, so one read shows the whole file.
  EXPECT_EQ(std::string(bytes, static_cast<size_t>(got)), "[S]\r\nK=old\r\n");
  EXPECT_EQ(ReadFile(path), "[S]\r\nK=new\r\n");
  // On Windows the old file stays listed, under a name set aside, until its
  // last reader closes it.
  before.Close();
  EXPECT_EQ(testing_support::ListTree(temp.Path()), "a.ini\n");
}

}  // namespace
