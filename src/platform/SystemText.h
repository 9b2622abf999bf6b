// Texts where they meet the system.
//
// Inside the program every text is Windows-1252, as in the files of an
// installation and as the ANSI functions of Windows deliver it. A POSIX
// system names files, passes arguments and shows terminal output in UTF-8,
// so the POSIX layer converts at those edges; on Windows the edge functions
// below return their input unchanged.
//
// The conversion is lossless for every name the system gives us. A byte of a
// system name that is not part of a character Windows-1252 has (a byte of
// invalid UTF-8, or a character such as "日" outside the code page) is kept
// inside as the escape "¤HH": the currency sign (0xA4) followed by the byte
// in two upper-case hex digits. The currency sign itself is escaped the same
// way ("¤C2¤A4"), so that the escape never arises by accident from a name on
// disk. Turning a text back into a system name decodes every "¤HH" into its
// byte; a currency sign not followed by two hex digits is the sign itself.
// So a name read from a folder and used again opens the same file, and a
// name made inside (an account "Büro") becomes the UTF-8 name "Büro".
//
// All functions are pure and safe from any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The UTF-8 form of a Windows-1252 text, escapes decoded. The five bytes the
// code page leaves undefined map to the control characters of their value.
std::string Utf8FromWindows1252(std::string_view text);

// The Windows-1252 form of a system text, escaping what the code page lacks
// as described above. Utf8FromWindows1252 gives the input back, byte for byte.
std::string Windows1252FromUtf8(std::string_view text);

// The code points of a well-formed UTF-8 text; false (and `codePoints`
// unspecified) when the text is not one.
bool CodePointsFromUtf8(std::string_view text, std::u32string& codePoints);

// The Windows-1252 bytes of `codePoints`, without escapes; false when the
// code page lacks one of them.
bool Windows1252FromCodePoints(std::u32string_view codePoints, std::string& text);

// A path or name as the operating system takes it.
std::string SystemName(std::string_view text);
// A path or name the operating system gave, as the program keeps it.
std::string NameFromSystem(std::string_view name);
// A text for the terminal or a console window: every control character but
// the line ends shown in caret notation (see ControlCharacters.h).
std::string TerminalText(std::string_view text);

// The command-line arguments as the program keeps them, for parsers that
// take argc and argv. The object owns the texts `Argv()` points to.
class ProgramArguments {
 public:
  ProgramArguments(int argc, const char* const* argv);
  int Argc() const noexcept { return static_cast<int>(pointers_.size()) - 1; }
  char** Argv() noexcept { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace platform
