#include "platform/IniFile.h"

#include <optional>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace platform {

namespace {

// One line of the file as it stands, with its own line end.
struct Line {
  std::string_view text;    // without the line end
  std::string_view ending;  // "\r\n", "\n" or "" for a last line without one
};

// Joining each text with its ending gives back the contents byte for byte, which rewriting relies
// on. For "a=1\r\n", `stop` is 4 and `textEnd` 3, so the ending is 2 bytes long. A final line end
// starts no further empty line.
std::vector<Line> SplitLines(std::string_view contents) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < contents.size()) {
    size_t stop = contents.find('\n', start);
    if (stop == std::string_view::npos) {
      lines.push_back({contents.substr(start), {}});
      break;
    }
    size_t textEnd = stop;
    if (textEnd > start && contents[textEnd - 1] == '\r') --textEnd;
    lines.push_back(
        {contents.substr(start, textEnd - start), contents.substr(textEnd, stop + 1 - textEnd)});
    start = stop + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char FoldedLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A name as it matches others: A-Z in small letters.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldedLetter(c);
  return folded;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldedLetter(a[i]) != FoldedLetter(b[i])) return false;
  }
  return true;
}

// The section named on a header line, if the line is one.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const size_t close = line.find(']');
  // A header without the closing bracket still counts: "[ab" names "ab". Text after the bracket is
  // ignored.
  if (close != std::string_view::npos) line = line.substr(0, close);
  return Trim(line);
}

// The key of a "key=value" line, if the line is one.
std::optional<std::string_view> KeyName(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(line.substr(0, equals));
  if (key.empty() || key.front() == ';') return std::nullopt;
  return key;
}

// The line must contain '=', as KeyName has checked for the key lines Find returns. The first '='
// splits, so "a=b=c" gives "b=c".
std::string_view ValueOf(std::string_view line) {
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  // The profile functions drop one pair of enclosing quotes.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// Where a key stands: the index of its section header and of its line.
struct Location {
  std::optional<size_t> section;
  std::optional<size_t> key;
  size_t sectionEnd = 0;  // one past the last line of the section
};

// The first section of that name decides: a second one further down is not searched, even when the
// key is missing from the first. Within the section the first matching key wins, and the scan
// still runs on to the next header to learn `sectionEnd`.
Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location where;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i].text);
    if (!name) continue;
    if (!SameName(*name, section)) continue;
    where.section = i;
    size_t j = i + 1;
    for (; j < lines.size() && !SectionName(lines[j].text); ++j) {
      const auto found = KeyName(lines[j].text);
      if (!where.key && found && SameName(*found, key)) where.key = j;
    }
    where.sectionEnd = j;
    return where;
  }
  return where;
}

std::string ReadContents(const std::string& path, Env& env) {
  std::string contents;
  if (!ReadWholeFile(path, contents, env)) contents.clear();
  return contents;
}

}  // namespace

std::vector<std::string> IniFile::ReadSections() const {
  return IniSnapshot(path_, *env_).Sections();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  const std::string contents = ReadContents(path_, *env_);
  const std::vector<Line> lines = SplitLines(contents);
  const Location where = Find(lines, section, key);
  const std::string_view value = where.key ? ValueOf(lines[*where.key].text) : defaultValue;
  return std::string(value.substr(0, kMaxValueLength));
}

namespace {

// `contents` with the key's value replaced in place, or the key added to its
// section, or the section added at the end.
std::string WithValue(const std::string& contents, std::string_view section, std::string_view key,
                      std::string_view value) {
  const std::vector<Line> lines = SplitLines(contents);
  const Location where = Find(lines, section, key);

  const std::string newLine = std::string(Trim(key)) + "=" + std::string(value) + "\r\n";
  std::string result;
  result.reserve(contents.size() + newLine.size() + section.size() + 4);
  const auto append = [&](const Line& line) {
    result += line.text;
    result += line.ending;
  };

  if (where.key) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == *where.key) {
        const std::string_view text = lines[i].text;
        // The key keeps its spelling from the file, but not the blanks around it.
        const std::string_view keyAsWritten = Trim(text.substr(0, text.find('=')));
        result += std::string(keyAsWritten) + "=" + std::string(value);
        result += lines[i].ending.empty() ? std::string_view("\r\n") : lines[i].ending;
      } else {
        append(lines[i]);
      }
    }
  } else if (where.section) {
    // After the section's last non-blank line, so blank separators stay below it.
    size_t insertAt = where.sectionEnd;
    while (insertAt > *where.section + 1 && Trim(lines[insertAt - 1].text).empty()) --insertAt;
    // With "[a]", "x=1", a blank line and "[b]", `sectionEnd` is 3 and `insertAt` drops to 2, so
    // the new line lands above the blank one.
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i == insertAt) result += newLine;
      append(lines[i]);
    }
    // The loop reaches no line at this index, so the key is added here. The last line may lack a
    // line end and must get one first, or the key would join it.
    if (insertAt == lines.size()) {
      if (!result.empty() && result.back() != '\n') result += "\r\n";
      result += newLine;
    }
  } else {
    result = contents;
    if (!result.empty() && result.back() != '\n') result += "\r\n";
    result.append("[").append(section).append("]\r\n").append(newLine);
  }
  return result;
}

}  // namespace

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  WriteStrings({{std::string(section), std::string(key), std::string(value)}});
}

void IniFile::WriteStrings(const std::vector<IniValue>& values) {
  std::string contents = ReadContents(path_, *env_);
  for (const IniValue& entry : values) {
    contents = WithValue(contents, entry.section, entry.key, entry.value);
  }
  const int error = WriteFileAtomically(path_, contents, *env_);
  if (error != 0) throw EIniFileError(path_, error);
}

IniSnapshot::IniSnapshot(const std::string& path, Env& env) {
  const std::string contents = ReadContents(path, env);
  // The values of the section being read; none while in a repeated section
  // (or before the first), whose lines IniFile never finds either.
  std::unordered_map<std::string, std::string>* current = nullptr;
  for (const Line& line : SplitLines(contents)) {
    if (const auto name = SectionName(line.text)) {
      const auto [at, isNew] = sectionAt_.try_emplace(FoldedName(*name), sections_.size());
      current = nullptr;
      if (!isNew) continue;
      sections_.emplace_back(*name);
      current = &values_.emplace_back();
      continue;
    }
    if (current == nullptr) continue;
    if (const auto key = KeyName(line.text)) {
      current->try_emplace(FoldedName(*key), ValueOf(line.text));
    }
  }
}

std::string IniSnapshot::ReadString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
  std::string_view value = defaultValue;
  const auto at = sectionAt_.find(FoldedName(section));
  if (at != sectionAt_.end()) {
    const auto& values = values_[at->second];
    const auto found = values.find(FoldedName(key));
    if (found != values.end()) value = found->second;
  }
  return std::string(value.substr(0, IniFile::kMaxValueLength));
}

}  // namespace platform
