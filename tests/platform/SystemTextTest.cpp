/*
 * Tests the conversion between file names as the system holds them and the Windows-1252 form used
 * inside the program. Bytes that have no faithful Windows-1252 form are kept as an escape: the
 * byte 0xA4 followed by two upper-case hex digits. That lets even invalid UTF-8 come back byte for
 * byte. The later tests cover texts that did not come from a file name, random names, and real
 * files that are listed and then opened by the listed name.
 */
#include "platform/SystemText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/Files.h"
#include "platform/OsFile.h"
#include "support/TempFolder.h"

namespace {

using platform::Utf8FromWindows1252;
using platform::Windows1252FromUtf8;

struct NameCase {
  const char* what;
  std::string system;  // UTF-8 or raw bytes, as a file system holds them
  std::string inside;  // the Windows-1252 form the program keeps
};

TEST(SystemTextTest, SystemNamesAndTheirWindows1252Forms) {
  // Literals are split after \xA4 because a hex escape in C++ takes in as many hex digits as
  // follow it. U+0080 is escaped since byte 0x80 already stands for the euro sign. A currency sign
  // in front of "41" is escaped too, byte by byte as C2 and A4, or it would read back as an
  // escape.
  const NameCase cases[] = {
      {"ASCII", "Inbox.trm", "Inbox.trm"},
      {"Latin-1 letters", "B\xC3\xBCro Priv\xC3\xA9", "B\xFCro Priv\xE9"},
      {"the code page's own 0x80-0x9F", "\xE2\x82\xAC \xE2\x80\x9C\xC5\xA0\xC5\xB8",
       "\x80 \x93\x8A\x9F"},
      {"an undefined code-page byte", "\xC2\x81", "\x81"},
      {"a character the code page lacks", "\xE6\x97\xA5.trm",
       "\xA4"
       "E6\xA4"
       "97\xA4"
       "A5.trm"},
      {"invalid UTF-8", "B\xFCro",
       "B\xA4"
       "FCro"},
      {"an overlong form", "\xC0\xAF",
       "\xA4"
       "C0\xA4"
       "AF"},
      {"a surrogate", "\xED\xA0\x80",
       "\xA4"
       "ED\xA4"
       "A0\xA4"
       "80"},
      {"a sequence cut short", "ab\xE2\x82",
       "ab\xA4"
       "E2\xA4"
       "82"},
      {"the escape character itself",
       "\xC2\xA4"
       "41",
       "\xA4"
       "C2\xA4"
       "A441"},
      {"a C1 control outside the code page", "\xC2\x80",
       "\xA4"
       "C2\xA4"
       "80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Windows1252FromUtf8(c.system), c.inside) << c.what;
    EXPECT_EQ(Utf8FromWindows1252(c.inside), c.system) << c.what;
  }
}

TEST(SystemTextTest, TextsMadeInsideBecomeTheirUtf8Form) {
  // Every byte of the code page has a character; a currency sign that does
  // not start an escape stays a currency sign.
  EXPECT_EQ(Utf8FromWindows1252("Entw\xFCrfe \x80 \xA4x \xA4"
                                "4"),
            "Entw\xC3\xBCrfe \xE2\x82\xAC \xC2\xA4x \xC2\xA4"
            "4");
  EXPECT_EQ(Utf8FromWindows1252("\xA4"
                                "ab"),
            "\xC2\xA4"
            "ab");  // lower-case digits are text
  for (int byte = 0; byte < 256; ++byte) {
    // The escape character follows rules of its own, which the texts above check.
    if (byte == 0xA4) continue;
    const std::string inside(1, static_cast<char>(byte));
    EXPECT_EQ(Windows1252FromUtf8(Utf8FromWindows1252(inside)), inside) << byte;
  }
}

TEST(SystemTextTest, EverySystemNameSurvivesTheRoundTrip) {
  // The fixed seed makes each run try the same names, so a failure can be repeated.
  std::mt19937 random(20261215);
  // Bytes drawn mostly from the interesting ranges: ASCII, lead and
  // continuation bytes, and the escape's own bytes.
  const std::string alphabet =
      std::string("aZ09.\xA4\xC2\xC3\xE2\xE6\xED\xF0\xF4\xF5\xFF\x80\x82\x97\xA5\xBC\xAF", 22) +
      "AF";
  for (int round = 0; round < 20000; ++round) {
    std::string name;
    const size_t length = random() % 12;
    // The alphabet's length of 22 takes in the literal's closing zero, so names may contain a zero
    // byte. Lengths run from 0 to 11, and sequences are often cut short or invalid.
    for (size_t i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    ASSERT_EQ(Utf8FromWindows1252(Windows1252FromUtf8(name)), name);
  }
}

#ifndef _WIN32
TEST(SystemTextTest, AListedNameOpensTheSameFile) {
  testing_support::TempFolder temp;
  const std::string names[] = {"B\xC3\xBCro.trm", "bad\xFF.trm", "\xE6\x97\xA5\xE6\x9C\xAC.trm"};
  // Each file holds its own system name as contents, so the listed name can be checked against it
  // whatever the listing order.
  for (const auto& name : names) testing_support::WriteFile(temp / name, name);
  int found = 0;
  for (const auto& entry : platform::ListFolder(temp.Path())) {
    std::string contents;
    // The platform functions take the inside form, as ListFolder returned it, and must turn it
    // back into the exact bytes on disk.
    ASSERT_TRUE(platform::ReadWholeFile(temp.Path() + entry.name, contents)) << entry.name;
    EXPECT_EQ(Windows1252FromUtf8(contents), entry.name);
    ++found;
  }
  // Without this count, an empty listing would pass the loop unnoticed.
  EXPECT_EQ(found, 3);
  // A name made inside gets its UTF-8 form on disk.
  ASSERT_TRUE(platform::CreateFolder(temp.Path() + "Entw\xFCrfe"));
  EXPECT_TRUE(platform::FolderExists(temp.Path() + "Entw\xFCrfe"));
  EXPECT_EQ(testing_support::ReadFile(temp / "B\xC3\xBCro.trm"), "B\xC3\xBCro.trm");
  platform::OsFile file;
  EXPECT_EQ(file.Open(temp.Path() + "Entw\xFCrfe/Brief.txt", platform::OpenMode::CreateNew), 0);
  file.Close();
  // Asking the standard library with the UTF-8 name bypasses the conversion under test.
  EXPECT_TRUE(std::filesystem::exists(temp / "Entw\xC3\xBCrfe/Brief.txt"));
}
#endif

}  // namespace
