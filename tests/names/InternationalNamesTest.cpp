// A 3.5 installation copied from Windows to Linux: names beyond ASCII arrive
// in UTF-8 on disk while the installation's files keep Windows-1252.
#include <gtest/gtest.h>

#include <locale.h>
#include <clocale>
#include <cwchar>
#include <filesystem>
#include <string>

#include "SampleWriter.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::ReadFile;
using testing_support::RunProgram;

#ifndef _WIN32
// Whether `text` is well-formed UTF-8, judged by the C library's own UTF-8
// locale rather than by the program's conversion.
bool IsUtf8(const std::string& text) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return false;
  const locale_t previous = uselocale(utf8);
  std::mbstate_t state{};
  bool valid = true;
  for (size_t at = 0; at < text.size();) {
    const size_t length = std::mbrtowc(nullptr, text.data() + at, text.size() - at, &state);
    if (length == static_cast<size_t>(-1) || length == static_cast<size_t>(-2)) {
      valid = false;
      break;
    }
    at += length == 0 ? 1 : length;
  }
  uselocale(previous);
  freelocale(utf8);
  return valid;
}
#endif

#ifndef _WIN32
TEST(InternationalNamesTest, UnicodeOnDiskAndOnTheTerminalWindows1252InTheFiles) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  options.messages = 30;
  options.mailboxes = 3;
  options.attachments = true;
  options.international = true;
  sample::WriteInstallation(temp / "tr35", options);
  // The generator names the mailbox through the program's own file layer.
  ASSERT_TRUE(std::filesystem::exists(temp / "tr35/Mail/Entw\xC3\xBCrfe.trm"));

  const auto result = RunProgram(
      CliProgram(), {"--verbose", "--account", "B\xC3\xBCro", temp / "tr35", temp / "tr36"});
  ASSERT_EQ(result.exitStatus, 0) << result.err << result.out;

  EXPECT_NE(result.out.find("Destination account: B\xC3\xBCro\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Rechnung"), std::string::npos)
      << "an attachment named in Windows-1252 was not found:\n"
      << result.out;
  EXPECT_TRUE(std::filesystem::exists(temp / "tr36/Mail/B\xC3\xBCro/Settings.ini"));
  EXPECT_TRUE(std::filesystem::exists(temp / "tr36/Mail/B\xC3\xBCro/Inbox.kmx"));
  EXPECT_TRUE(std::filesystem::exists(temp / "tr36/Mail/B\xC3\xBCro/Entw\xC3\xBCrfe.kmx"));
  EXPECT_TRUE(std::filesystem::exists(
      temp / "tr36/Mail/B\xC3\xBCro/Gel\xC3\xB6scht \xE2\x82\xAC.fld/Box2.kmx"));
  EXPECT_TRUE(IsUtf8(result.out)) << result.out;
  EXPECT_TRUE(IsUtf8(result.err)) << result.err;

  const std::string summary = ReadFile(temp / "tr36/Mailboxes.txt");
  EXPECT_NE(summary.find("B\xFCro/Entw\xFCrfe.kmx"), std::string::npos) << summary;
  EXPECT_NE(summary.find("B\xFCro/Gel\xF6scht \x80.fld/Box2.kmx"), std::string::npos) << summary;
  EXPECT_EQ(summary.find('\xC3'), std::string::npos) << "UTF-8 in Mailboxes.txt:\n" << summary;
}

TEST(InternationalNamesTest, AnAccountUnknownInEitherFormIsNamedInUtf8) {
  testing_support::TempFolder temp;
  sample::SampleOptions options;
  options.messages = 2;
  options.mailboxes = 1;
  options.international = true;
  sample::WriteInstallation(temp / "tr35", options);
  const auto result =
      RunProgram(CliProgram(), {"--account", "Privé", temp / "tr35", temp / "tr36"});
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.err.find("\"Priv\xC3\xA9\""), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("\"B\xC3\xBCro\""), std::string::npos) << result.err;
}
#endif

}  // namespace
