// The text form of `qdbtool dump` and `qdbtool load`: plain ASCII lines, safe
// for any bytes, one line per stretch of an item so that dumps diff well.
//
//   qdbtool dump 1                        the first line
//   internal 0x00000001 1 "QDBCaseSensitive"
//   |\x01
//   item 0x00000002 18 "Inbox"
//   |hello world\n
//   |second
//   end 1 1                               ordinary and internal items
//
// A record line names the kind (`item` or `internal`), the entry's flags in
// hex, the number of bytes and the key in quotes. The bytes follow on lines
// that begin with `|`; the line breaks between them carry nothing (a dump
// line ends after each encoded line end and after at most 76 characters).
// Printable ASCII stands for itself but for `\`, `"` and a space at the end
// of a line; `\\`, `\"`, `\n`, `\r`, `\t` and `\xHH` stand for the rest. A
// compressed item's bytes are its expanded bytes (its flags keep the
// compressed bit); internal items come first. The `end` line with the
// counts tells a whole dump from one cut short.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qdbtool {

inline constexpr std::string_view kDumpFirstLine = "qdbtool dump 1";

struct DumpRecord {
  bool internal = false;
  int32_t flags = 0;
  int64_t size = 0;
  std::string key;
};

// The record line of `record`, with its line end.
std::string DumpRecordLine(const DumpRecord& record);
// The last line of a dump, with its line end.
std::string DumpEndLine(int64_t items, int64_t internals);

// Encodes an item's bytes into data lines, piece by piece.
class DumpDataEncoder {
 public:
  // Appends the encoded form of `bytes` to `out`.
  void Add(std::string_view bytes, std::string& out);
  // Ends the last data line, if one is open.
  void Finish(std::string& out);

 private:
  void Put(std::string_view encoded, std::string& out);
  std::string line_;  // the open data line, without its '|'
};

// A dump that cannot be read: the message names the line.
class EDumpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a dump from a C stream, record by record, checking it whole: every
// fault raises EDumpError. Lines are at most 64 KiB, so that no input makes
// it hold more than one line and the item being read.
class DumpReader {
 public:
  explicit DumpReader(std::FILE* input) : input_(input) {}
  // Reads the first line; EDumpError unless it is the dump's.
  void Start();
  // The next record and its bytes into `record` and `bytes`; false at the
  // `end` line, whose counts have then been checked against the records.
  bool Next(DumpRecord& record, std::string& bytes);
  // The line the reader stands at, for messages of the caller.
  int64_t LineNumber() const { return lineNumber_; }
  [[noreturn]] void Fail(const std::string& reason) const { FailAt(lineNumber_, reason); }
  // As Fail, naming the line of the record Next last gave.
  [[noreturn]] void FailRecord(const std::string& reason) const { FailAt(recordLine_, reason); }

 private:
  // The next line without its line end into line_; false at the input's end.
  bool ReadLine();
  void ParseRecord(DumpRecord& record);
  void ParseEnd();
  void AppendData(std::string_view text, std::string& bytes);
  [[noreturn]] void FailAt(int64_t line, const std::string& reason) const;

  std::FILE* input_;
  std::vector<char> buffer_ = std::vector<char>(65536);
  size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  std::string line_;
  bool havePending_ = false;  // line_ holds a line not yet taken
  int64_t lineNumber_ = 0;
  int64_t recordLine_ = 0;
  int64_t items_ = 0, internals_ = 0;
};

}  // namespace qdbtool
