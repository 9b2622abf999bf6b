#include "platform/PasswordFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "support/FaultInjectionEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::TempFolder;

// "Grüße1" and "€ab" as the Windows-1252 bytes a digest is made from.
const std::string kGruesse1252 =
    "Gr\xFC\xDF"
    "e1";
const std::string kGruesseUtf8 =
    "Gr\xC3\xBC\xC3\x9F"
    "e1";
const std::string kEuro1252 =
    "\x80"
    "ab";

std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

struct ReadCase {
  const char* what;
  std::string contents;
  std::vector<std::string> passwords;  // in the order they are tried
};

TEST(PasswordFileTest, EveryEncodingGivesTheCodePageBytes) {
  const ReadCase cases[] = {
      {"ASCII, no line end", "hunter2", {"hunter2"}},
      {"UTF-8 without a mark reads both ways", kGruesseUtf8 + "\r\n", {kGruesse1252, kGruesseUtf8}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kGruesseUtf8 + "\n", {kGruesse1252}},
      {"the code page itself", kGruesse1252 + "\n", {kGruesse1252}},
      {"UTF-16 LE with a mark", Utf16(u"Gr\u00FC\u00DFe1\r\n", false), {kGruesse1252}},
      {"UTF-16 BE with a mark", Utf16(u"Gr\u00FC\u00DFe1", true), {kGruesse1252}},
      {"the euro sign, UTF-16", Utf16(u"\u20ACab", false), {kEuro1252}},
      {"the euro sign, UTF-8 with a mark",
       "\xEF\xBB\xBF\xE2\x82\xAC"
       "ab",
       {kEuro1252}},
      {"several lines, each line end, empty lines skipped",
       "one\r\ntwo\rthree\n\r\n\nfour\n",
       {"one", "two", "three", "four"}},
      {"several lines of UTF-16", Utf16(u"one\r\n\r\n\u00E9\n", true), {"one", "\xE9"}},
      {"blanks belong to the password", " pass word \n", {" pass word "}},
      {"an empty file", "", {}},
      {"only a mark", "\xEF\xBB\xBF", {}},
      {"the longest password there is", std::string(255, 'x'), {std::string(255, 'x')}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::PasswordList read = platform::PasswordsFromFileContents(c.contents);
    EXPECT_EQ(read.Texts(), c.passwords);
  }
}

struct RefusedCase {
  const char* what;
  std::string contents;
  const char* says;  // a part of the message
};

TEST(PasswordFileTest, WhatNoPasswordCanBeIsRefusedWithTheLine) {
  const RefusedCase cases[] = {
      {"a character the code page lacks, UTF-8 with a mark", "\xEF\xBB\xBF\xE6\x97\xA5",
       "line 1 holds a character that Windows-1252 cannot hold"},
      {"the same on a later line", "\xEF\xBB\xBFok\n\xE6\x97\xA5\n",
       "line 2 holds a character that Windows-1252 cannot hold"},
      {"the same, UTF-8 without a mark", "ok\r\nab\xE6\x97\xA5\r\n",
       "line 2 holds a character that Windows-1252 cannot hold"},
      {"the same, UTF-16", Utf16(u"\u65E5", false),
       "line 1 holds a character that Windows-1252 cannot hold"},
      {"a character beyond the basic plane, UTF-16", Utf16(u"\U0001F600", true),
       "line 1 holds a character that Windows-1252 cannot hold"},
      {"invalid UTF-8 after the mark",
       "\xEF\xBB\xBFGr\xFC\xDF"
       "e1",
       "line 1 is not UTF-8"},
      {"UTF-16 of an odd length", Utf16(u"ab", false) + "c", "not UTF-16"},
      {"a lone surrogate", Utf16(u"a", false) + std::string("\x00\xD8", 2), "not UTF-16"},
      {"a low surrogate first", Utf16(u"a", true) + std::string("\xDC\x00", 2), "not UTF-16"},
      {"longer than a password", std::string(256, 'x'), "line 1 is longer than a password"},
      {"longer once converted from UTF-16", Utf16(std::u16string(256, u'\u00E9'), false),
       "line 1 is longer than a password"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      platform::PasswordsFromFileContents(c.contents);
      ADD_FAILURE() << "not refused";
    } catch (const platform::Exception& refused) {
      EXPECT_NE(std::string(refused.what()).find(c.says), std::string::npos) << refused.what();
    }
  }
}

TEST(PasswordFileTest, AFileIsReadBoundedAndNamedInItsRefusal) {
  TempFolder temp;
  testing_support::WriteFile(temp / "pw.txt", "\xFF\xFE" + std::string("a\0", 2));
  EXPECT_EQ(platform::ReadPasswordFile(temp / "pw.txt").Texts(), std::vector<std::string>{"a"});

  testing_support::FaultInjectionEnv env;
  const auto refusal = [&env](const std::string& path) -> std::string {
    try {
      platform::ReadPasswordFile(path, env);
    } catch (const platform::Exception& refused) {
      return refused.what();
    }
    return "not refused";
  };
  testing_support::WriteFile(temp / "big.txt",
                             std::string(platform::kMaxPasswordFileSize + 1, 'x'));
  EXPECT_EQ(refusal(temp / "big.txt"),
            "The password file " + (temp / "big.txt") + ": too large for a password file (" +
                std::to_string(platform::kMaxPasswordFileSize + 1) + " bytes)");
  testing_support::WriteFile(temp / "bad.txt", "\xEF\xBB\xBF\xFF");
  EXPECT_EQ(refusal(temp / "bad.txt"),
            "The password file " + (temp / "bad.txt") +
                ": line 1 is not UTF-8, although the file begins with UTF-8's byte-order mark");
  EXPECT_EQ(refusal(temp / "none.txt"), "Cannot read the password file " + (temp / "none.txt"));
  // Opened through its Env: one the system will not let be read (as no
  // permission stops root) is refused as unreadable.
  env.Refuse(temp / "pw.txt", testing_support::FaultInjectionEnv::Refused::Reading);
  EXPECT_EQ(refusal(temp / "pw.txt"), "Cannot read the password file " + (temp / "pw.txt"));
}

}  // namespace
