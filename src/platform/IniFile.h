// An INI file: "[section]" headers, each followed by "key=value" lines.
//
// Behaves as the Windows profile functions do where the migration relies on
// it: section and key names match without regard to case, sections are
// listed in file order, values travel as 8-bit bytes unchanged. Every call
// reads the file afresh and a write replaces only the line it changes,
// leaving every other line as it was. Opening touches no disk; a missing
// file reads as empty. A write replaces the file atomically, so a crash never
// leaves it torn; a failed write raises EIniFileError ("Unable to write to %s").
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Env.h"

namespace platform {

struct IniValue {
  std::string section;
  std::string key;
  std::string value;
};

class IniFile {
 public:
  // A value is returned through a buffer of 2,048 bytes: at most 2,047 characters.
  static constexpr size_t kMaxValueLength = 2047;

  // The file is read and written through `env`, which outlives the object.
  explicit IniFile(std::string path, Env& env = Env::Default())
      : path_(std::move(path)), env_(&env) {}

  const std::string& FileName() const { return path_; }

  // Every section name, in file order, each once (the first spelling of a
  // name), however many there are.
  std::vector<std::string> ReadSections() const;
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // Replaces the key's value in place, or adds the key to its section, or
  // adds the section at the end of the file.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  // Writes the values in order as WriteString would, reading the file once
  // and replacing it once: a program writing the same file meanwhile finds
  // all of them or none.
  void WriteStrings(const std::vector<IniValue>& values);

 private:
  std::string path_;
  Env* env_;
};

// An INI file read once: for a caller that reads many values of one file,
// such as every account of an accounts file, in time that grows with the
// file's size alone. Reads as IniFile does: the first section of a name and
// the first key of a name in it win, values are cut at kMaxValueLength.
class IniSnapshot {
 public:
  // A missing or unreadable file reads as empty. The file is read through `env`.
  explicit IniSnapshot(const std::string& path, Env& env = Env::Default());

  // The section names in file order, each once.
  const std::vector<std::string>& Sections() const { return sections_; }
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

 private:
  std::vector<std::string> sections_;
  // By name with A-Z in small letters: the section's place in `sections_`,
  // and each section's values by key.
  std::unordered_map<std::string, size_t> sectionAt_;
  std::vector<std::unordered_map<std::string, std::string>> values_;
};

}  // namespace platform
