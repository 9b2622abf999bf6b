#include "platform/PasswordFile.h"

#include <cstdint>
#include <optional>

#include "platform/AnsiCodePage.h"
#include "platform/Exceptions.h"
#include "platform/OsFile.h"
#include "platform/SecureWipe.h"
#include "platform/SystemText.h"

namespace platform {

namespace {

// The longest password a database file takes (qdb::kMaxPasswordLength).
constexpr size_t kMaxPasswordBytes = 255;

enum class Encoding { Unmarked, Utf8, Utf16Le, Utf16Be };

void WipeText(std::string& text) noexcept {
  SecureWipe(text.data(), text.capacity());
  text.clear();
}

void WipeText(std::u32string& text) noexcept {
  SecureWipe(text.data(), text.capacity() * sizeof(char32_t));
  text.clear();
}

// Holds a secret for the length of a scope and wipes it at the end.
template <class Text>
struct Wiped {
  Text text;
  ~Wiped() { WipeText(text); }
};

[[noreturn]] void Refuse(int line, const std::string& reason) {
  throw Exception("line " + std::to_string(line) + " " + reason);
}

void RefuseIfTooLong(size_t bytes, int line) {
  if (bytes > kMaxPasswordBytes) {
    Refuse(line, "is longer than a password can be (" + std::to_string(kMaxPasswordBytes) +
                     " characters)");
  }
}

// The code points of UTF-16 text in either byte order; false when it is not
// (an odd length, a surrogate without its pair).
bool CodePointsFromUtf16(std::string_view bytes, bool bigEndian, std::u32string& codePoints) {
  if (bytes.size() % 2 != 0) return false;
  codePoints.clear();
  const auto unit = [&](size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  const size_t units = bytes.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    const char32_t high = unit(i);
    if (high >= 0xDC00 && high <= 0xDFFF) return false;
    if (high >= 0xD800 && high <= 0xDBFF) {
      if (i + 1 >= units) return false;
      const char32_t low = unit(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      codePoints += 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else {
      codePoints += high;
    }
  }
  return true;
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The code-page bytes of one line's characters, or the refusal.
std::string AnsiOrRefuse(const std::u32string& codePoints, int line) {
  std::optional<std::string> ansi = AnsiFromCodePoints(codePoints);
  if (!ansi) {
    Refuse(line, "holds a character that " + AnsiCodePageName() +
                     " cannot hold (a password is made of " + AnsiCodePageName() + " characters)");
  }
  Wiped<std::string> bytes{std::move(*ansi)};
  RefuseIfTooLong(bytes.text.size(), line);
  return std::move(bytes.text);
}

// Adds the readings of one line without a byte-order mark.
void AddUnmarkedLine(std::string_view line, int number, PasswordList& passwords) {
  if (IsAscii(line)) {
    RefuseIfTooLong(line.size(), number);
    passwords.Add(std::string(line));
    return;
  }
  Wiped<std::u32string> codePoints;
  if (CodePointsFromUtf8(line, codePoints.text)) {
    Wiped<std::string> utf8Reading{AnsiOrRefuse(codePoints.text, number)};
    // The same bytes as code-page text are the second reading.
    const bool bothReadings = IsAnsiText(line) && line.size() <= kMaxPasswordBytes;
    passwords.Add(std::move(utf8Reading.text));
    if (bothReadings) passwords.Add(std::string(line));
    return;
  }
  if (!IsAnsiText(line)) Refuse(number, "is neither UTF-8 nor " + AnsiCodePageName() + " text");
  RefuseIfTooLong(line.size(), number);
  passwords.Add(std::string(line));
}

}  // namespace

PasswordList::~PasswordList() {
  Wipe();
}

PasswordList& PasswordList::operator=(PasswordList other) noexcept {
  Wipe();
  texts_.swap(other.texts_);
  return *this;
}

void PasswordList::Add(std::string password) {
  texts_.push_back(std::move(password));
}

void PasswordList::Wipe() noexcept {
  for (std::string& text : texts_) WipeText(text);
  texts_.clear();
}

PasswordList PasswordsFromFileContents(std::string_view contents) {
  Encoding encoding = Encoding::Unmarked;
  if (contents.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = Encoding::Utf8;
    contents.remove_prefix(3);
  } else if (contents.substr(0, 2) == "\xFF\xFE") {
    encoding = Encoding::Utf16Le;
    contents.remove_prefix(2);
  } else if (contents.substr(0, 2) == "\xFE\xFF") {
    encoding = Encoding::Utf16Be;
    contents.remove_prefix(2);
  }

  // UTF-16 is made code points first; the lines are cut from those.
  Wiped<std::u32string> all;
  if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) {
    if (!CodePointsFromUtf16(contents, encoding == Encoding::Utf16Be, all.text)) {
      throw Exception("marked as UTF-16 but not UTF-16 text");
    }
  }

  PasswordList passwords;
  int number = 0;
  // CR LF, CR and LF each end a line.
  const auto lineOf = [](auto text, size_t& at) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const auto line = text.substr(at, end - at);
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n' && (at == end || text[end] == '\r')) ++at;
    return line;
  };
  if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) {
    const std::u32string_view text = all.text;
    for (size_t at = 0; at < text.size();) {
      const std::u32string_view line = lineOf(text, at);
      ++number;
      if (line.empty()) continue;
      Wiped<std::u32string> codePoints{std::u32string(line)};
      passwords.Add(AnsiOrRefuse(codePoints.text, number));
    }
    return passwords;
  }
  for (size_t at = 0; at < contents.size();) {
    const std::string_view line = lineOf(contents, at);
    ++number;
    if (line.empty()) continue;
    if (encoding == Encoding::Utf8) {
      Wiped<std::u32string> codePoints;
      if (!CodePointsFromUtf8(line, codePoints.text)) {
        Refuse(number, "is not UTF-8, although the file begins with UTF-8's byte-order mark");
      }
      passwords.Add(AnsiOrRefuse(codePoints.text, number));
    } else {
      AddUnmarkedLine(line, number, passwords);
    }
  }
  return passwords;
}

PasswordList ReadPasswordFile(const std::string& path, Env& env) {
  const auto refused = [&](const std::string& reason) {
    return Exception("The password file " + path + ": " + reason);
  };
  const Exception unreadable("Cannot read the password file " + path);
  OsFile file;
  if (env.Open(file, path, OpenMode::ReadOnly) != 0) throw unreadable;
  const int64_t size = file.Size();
  if (size < 0) throw unreadable;
  if (static_cast<uint64_t>(size) > kMaxPasswordFileSize) {
    throw refused("too large for a password file (" + std::to_string(size) + " bytes)");
  }
  Wiped<std::string> contents;
  contents.text.resize(static_cast<size_t>(size));
  const int64_t got = file.Read(contents.text.data(), contents.text.size());
  if (got < 0) throw unreadable;
  contents.text.resize(static_cast<size_t>(got));
  try {
    return PasswordsFromFileContents(contents.text);
  } catch (const Exception& error) {
    throw refused(error.what());
  }
}

}  // namespace platform
