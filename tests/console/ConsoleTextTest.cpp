// What the command-line programs print, read where it goes: a key and a
// folder name holding letters beyond ASCII and the euro sign. On Windows the
// programs run in a console of this test's own, at the code pages of
// Western Europe and the US: written to a pipe or a file, the text is in the
// console's output code page; written to the console, every character shows.
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/SystemText.h"
#include "support/Programs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using testing_support::CliProgram;
using testing_support::QdbToolProgram;
using testing_support::RunProgram;

// "Grüße€" as the program keeps it (Windows-1252).
const std::string kText =
    "Gr\xFC\xDF"
    "e\x80";

class ConsoleText : public ::testing::Test {
 protected:
  // A database holding one item under kText, and a folder name ending in kText
  // that does not exist.
  void SetUp() override {
    db_ = temp_ / "keys.qdb";
    const auto put = RunProgram(QdbToolProgram(), {"put", db_, platform::SystemName(kText)}, "x");
    ASSERT_EQ(put.exitStatus, 0) << put.err;
    missing_ = temp_ / platform::SystemName(kText);
  }

  testing_support::TempFolder temp_;
  std::string db_;
  std::string missing_;
};

#ifndef _WIN32

TEST_F(ConsoleText, ThePipedTextIsUtf8) {
  const std::string utf8 =
      "Gr\xC3\xBC\xC3\x9F"
      "e\xE2\x82\xAC";
  EXPECT_EQ(RunProgram(QdbToolProgram(), {"list", db_}).out, "0\t" + utf8 + "\t1\n");
  const auto run = RunProgram(CliProgram(), {missing_, temp_ / "out"});
  EXPECT_NE(run.err.find(utf8 + " does not exist"), std::string::npos) << run.err;
}

#else

// A console of this process's own at `codePage`, which the programs it starts
// share; gone again with the object. The test's own output keeps its files.
class OwnConsole {
 public:
  explicit OwnConsole(unsigned codePage) {
    ::FreeConsole();
    made_ = ::AllocConsole() != 0 && ::SetConsoleOutputCP(codePage) != 0 &&
            ::GetConsoleOutputCP() == codePage;
  }
  ~OwnConsole() { ::FreeConsole(); }
  bool Made() const { return made_; }

  // Runs `program` with its standard output and error on the console and
  // gives what the console then shows.
  std::wstring ShownBy(const std::string& program, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE console =
        ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return L"(no console)";
    std::string commandLine = "\"" + program + ".exe\"";
    for (const std::string& argument : arguments) commandLine += " \"" + argument + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process{};
    std::wstring shown = L"(not started)";
    if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process)) {
      ::WaitForSingleObject(process.hProcess, 60000);
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
      CONSOLE_SCREEN_BUFFER_INFO info{};
      ::GetConsoleScreenBufferInfo(console, &info);
      shown.assign(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
      DWORD read = 0;
      ::ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()),
                                    COORD{0, 0}, &read);
      shown.resize(read);
    }
    ::CloseHandle(console);
    return shown;
  }

 private:
  bool made_ = false;
};

constexpr const char* kNoConsole =
    "no console to set a code page on here (Wine makes one on an X display only)";

std::string Visible(const std::wstring& shown) {
  std::string text;
  for (const wchar_t c : shown) {
    if (c == L' ' && !text.empty() && text.back() == ' ') continue;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else {
      char escape[12];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      text += escape;
    }
  }
  return text;
}

TEST_F(ConsoleText, PipedTextIsInTheConsolesOutputCodePage) {
  struct Case {
    unsigned codePage;
    std::string bytes;
  };
  const Case cases[] = {
      {850,
       "Gr\x81\xE1"
       "e?"},  // no euro sign at 850 or 437: "?", not a look-alike
      {437,
       "Gr\x81\xE1"
       "e?"},
      {1252,
       "Gr\xFC\xDF"
       "e\x80"},
      {65001,
       "Gr\xC3\xBC\xC3\x9F"
       "e\xE2\x82\xAC"},
  };
  if (!OwnConsole(850).Made()) GTEST_SKIP() << kNoConsole;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    OwnConsole console(c.codePage);
    ASSERT_TRUE(console.Made());
    EXPECT_EQ(RunProgram(QdbToolProgram(), {"list", db_}).out, "0\t" + c.bytes + "\t1\n");
    const auto run = RunProgram(CliProgram(), {missing_, temp_ / "out"});
    EXPECT_NE(run.err.find(c.bytes + " does not exist"), std::string::npos) << run.err;
  }
}

// As a user types it in cmd: the code page set with chcp, the list piped to
// find, and redirected to a file that is then typed. (Wine's findstr finds
// nothing at all, so it is not tried here.)
TEST_F(ConsoleText, PipedThroughFindAfterChcp) {
  if (!OwnConsole(850).Made()) GTEST_SKIP() << kNoConsole;
  const std::string tool =
      "\"" + platform::ExpandFileName(QdbToolProgram()) + ".exe\" list \"" + db_ + "\"";
  char system[MAX_PATH] = {};
  ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
  for (const char* codePage : {"850", "437"}) {
    SCOPED_TRACE(codePage);
    OwnConsole console(1252);
    ASSERT_TRUE(console.Made());
    const std::string script = temp_ / "list.bat";
    testing_support::WriteFile(script, std::string("@chcp ") + codePage + " >nul\r\n@" + tool +
                                           " | find \"Gr\"\r\n@" + tool +
                                           " > keys.txt\r\n@type keys.txt\r\n");
    const auto run =
        RunProgram(std::string(system) + "\\cmd.exe", {"/c", script}, "", temp_.Path());
    const std::string line =
        "0\tGr\x81\xE1"
        "e?\t1";
    const size_t first = run.out.find(line);
    ASSERT_NE(first, std::string::npos) << run.out << run.err;
    EXPECT_NE(run.out.find(line, first + 1), std::string::npos) << run.out;
  }
}

// Without a console, as when started from a service or a scheduled task, the
// text is in the OEM code page, as the system's own console programs write
// it; "Grüße€" has the same bytes at 437 and 850.
TEST_F(ConsoleText, WithoutAConsoleTheTextIsInTheOemCodePage) {
  if (::GetOEMCP() != 437 && ::GetOEMCP() != 850) GTEST_SKIP() << "OEM code page " << ::GetOEMCP();
  ::FreeConsole();
  const std::string bytes =
      "Gr\x81\xE1"
      "e?";
  EXPECT_EQ(RunProgram(QdbToolProgram(), {"list", db_}).out, "0\t" + bytes + "\t1\n");
}

TEST_F(ConsoleText, TheConsoleShowsEveryCharacterAtAnyCodePage) {
  const std::wstring shownText = L"Gr\u00FC\u00DFe\u20AC";
  if (!OwnConsole(850).Made()) GTEST_SKIP() << kNoConsole;
  for (const unsigned codePage : {850u, 437u}) {
    SCOPED_TRACE(codePage);
    {
      OwnConsole console(codePage);
      ASSERT_TRUE(console.Made());
      const std::wstring shown = console.ShownBy(QdbToolProgram(), {"list", db_});
      EXPECT_NE(shown.find(shownText), std::wstring::npos) << Visible(shown);
    }
    {
      OwnConsole console(codePage);
      const std::wstring shown = console.ShownBy(CliProgram(), {missing_, temp_ / "out"});
      EXPECT_NE(shown.find(shownText + L" does not exist"), std::wstring::npos) << Visible(shown);
    }
  }
}

#endif

}  // namespace
