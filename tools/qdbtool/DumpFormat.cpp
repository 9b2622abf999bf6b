#include "DumpFormat.h"

#include <cinttypes>
#include <cstring>

namespace qdbtool {
namespace {

constexpr size_t kWrapAt = 76;
constexpr size_t kMaxLine = 65536;
constexpr int64_t kMaxSize = 2147483647;  // the file's 32-bit size fields
constexpr size_t kMaxKey = 255;

const char kHex[] = "0123456789abcdef";

// The escaped form of one byte; `inKey` also escapes the quote that ends the key.
void Escape(unsigned char byte, bool inKey, std::string& out) {
  switch (byte) {
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '"':
      out += inKey ? "\\\"" : "\"";
      return;
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7f) {
    out += static_cast<char>(byte);
  } else {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes escaped text up to its end, or up to an unescaped `stop` when that
// is not 0; the position after what was decoded. An empty reason is success.
size_t Unescape(std::string_view text, char stop, std::string& out, std::string& reason) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (stop != 0 && c == static_cast<unsigned char>(stop)) return i;
    if (c < 0x20 || c >= 0x7f) {
      reason = "a byte that must be written as an escape";
      return i;
    }
    if (c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) {
      reason = "a '\\' at the end of the line";
      return i;
    }
    const char kind = text[i + 1];
    switch (kind) {
      case '\\':
      case '"':
        out += kind;
        i += 2;
        continue;
      case 'n':
        out += '\n';
        i += 2;
        continue;
      case 'r':
        out += '\r';
        i += 2;
        continue;
      case 't':
        out += '\t';
        i += 2;
        continue;
      case 'x': {
        const int high = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        const int low = i + 3 < text.size() ? HexValue(text[i + 3]) : -1;
        if (high < 0 || low < 0) {
          reason = "'\\x' without two hex digits";
          return i;
        }
        out += static_cast<char>(high << 4 | low);
        i += 4;
        continue;
      }
      default:
        reason = std::string("the unknown escape '\\") + kind + "'";
        return i;
    }
  }
  return i;
}

// A decimal or hexadecimal number of at most `digits` digits and at most
// `limit`; false for anything else.
bool ParseNumber(std::string_view text, int base, size_t digits, int64_t limit, int64_t& value) {
  if (text.empty() || text.size() > digits) return false;
  value = 0;
  for (const char c : text) {
    const int digit = HexValue(c);
    if (digit < 0 || digit >= base) return false;
    value = value * base + digit;
  }
  return value <= limit;
}

// Splits off the text before the next space.
std::string_view NextField(std::string_view& rest) {
  const size_t space = rest.find(' ');
  const std::string_view field = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  return field;
}

}  // namespace

std::string DumpRecordLine(const DumpRecord& record) {
  char head[64];
  std::snprintf(head, sizeof head, "%s 0x%08" PRIx32 " %" PRId64 " \"",
                record.internal ? "internal" : "item", static_cast<uint32_t>(record.flags),
                record.size);
  std::string line = head;
  for (const char c : record.key) Escape(static_cast<unsigned char>(c), true, line);
  line += "\"\n";
  return line;
}

std::string DumpEndLine(int64_t items, int64_t internals) {
  return "end " + std::to_string(items) + ' ' + std::to_string(internals) + '\n';
}

void DumpDataEncoder::Add(std::string_view bytes, std::string& out) {
  std::string encoded;
  for (const char c : bytes) {
    encoded.clear();
    Escape(static_cast<unsigned char>(c), false, encoded);
    line_ += encoded;
    if (c == '\n' || line_.size() >= kWrapAt) Finish(out);
  }
}

void DumpDataEncoder::Finish(std::string& out) {
  if (line_.empty()) return;
  // Editors drop a space at the end of a line: it is written as an escape.
  if (line_.back() == ' ') line_.replace(line_.size() - 1, 1, "\\x20");
  out += '|';
  out += line_;
  out += '\n';
  line_.clear();
}

void DumpReader::FailAt(int64_t line, const std::string& reason) const {
  throw EDumpError("Line " + std::to_string(line) + " of the dump: " + reason);
}

bool DumpReader::ReadLine() {
  line_.clear();
  bool any = false;
  for (;;) {
    if (begin_ == end_) {
      if (atEnd_) break;
      end_ = std::fread(buffer_.data(), 1, buffer_.size(), input_);
      begin_ = 0;
      if (end_ == 0) {
        if (std::ferror(input_)) throw EDumpError("Cannot read standard input");
        atEnd_ = true;
        break;
      }
    }
    any = true;
    const char* from = buffer_.data() + begin_;
    const size_t available = end_ - begin_;
    const void* newline = std::memchr(from, '\n', available);
    const size_t take = newline != nullptr
                            ? static_cast<size_t>(static_cast<const char*>(newline) - from)
                            : available;
    if (line_.size() + take > kMaxLine) {
      ++lineNumber_;
      Fail("a line longer than 64 KiB");
    }
    line_.append(from, take);
    begin_ += take;
    if (newline != nullptr) {
      ++begin_;
      break;
    }
  }
  if (!any) return false;
  ++lineNumber_;
  // A dump that went through a text-mode copy may end its lines with CR LF.
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  return true;
}

void DumpReader::Start() {
  if (!ReadLine()) throw EDumpError("The dump is empty");
  if (line_ != kDumpFirstLine) {
    Fail("not a dump of qdbtool (the first line must be \"" + std::string(kDumpFirstLine) + "\")");
  }
}

void DumpReader::ParseRecord(DumpRecord& record) {
  std::string_view rest = line_;
  const std::string_view kind = NextField(rest);
  record.internal = kind == "internal";
  const std::string_view flags = NextField(rest);
  int64_t value = 0;
  if (flags.substr(0, 2) != "0x" || !ParseNumber(flags.substr(2), 16, 8, 0xffffffff, value)) {
    Fail("the flags must be 0x and up to 8 hex digits");
  }
  record.flags = static_cast<int32_t>(static_cast<uint32_t>(value));
  if (((record.flags & 1) != 0) != record.internal) {
    Fail(record.internal ? "an internal item needs flag bit 0x1"
                         : "an ordinary item must not have flag bit 0x1");
  }
  if (!ParseNumber(NextField(rest), 10, 10, kMaxSize, record.size)) {
    Fail("the size must be a number of bytes up to 2147483647");
  }
  if (rest.empty() || rest.front() != '"') Fail("the key must follow in quotes");
  rest.remove_prefix(1);
  record.key.clear();
  std::string reason;
  const size_t used = Unescape(rest, '"', record.key, reason);
  if (!reason.empty()) Fail("the key holds " + reason);
  if (used != rest.size() - 1 || rest.empty() || rest.back() != '"') {
    Fail("the key must end the line, in quotes");
  }
  if (record.key.size() > kMaxKey) Fail("a key may hold at most 255 bytes");
  if (record.key.find('\0') != std::string::npos) Fail("a key must not hold a zero byte");
}

void DumpReader::AppendData(std::string_view text, std::string& bytes) {
  std::string reason;
  Unescape(text, 0, bytes, reason);
  if (!reason.empty()) Fail("the data holds " + reason);
}

void DumpReader::ParseEnd() {
  std::string_view rest = line_;
  NextField(rest);
  int64_t items = 0, internals = 0;
  if (!ParseNumber(NextField(rest), 10, 10, kMaxSize, items) ||
      !ParseNumber(NextField(rest), 10, 10, kMaxSize, internals) || !rest.empty()) {
    Fail("the end line must be \"end ITEMS INTERNAL-ITEMS\"");
  }
  if (items != items_ || internals != internals_) {
    Fail("the end line counts " + std::to_string(items) + " items and " +
         std::to_string(internals) + " internal items, the dump holds " + std::to_string(items_) +
         " and " + std::to_string(internals_));
  }
  while (ReadLine()) {
    if (!line_.empty()) Fail("text after the end line");
  }
}

bool DumpReader::Next(DumpRecord& record, std::string& bytes) {
  if (!havePending_ && !ReadLine()) {
    throw EDumpError("The dump ends without its end line: it was cut short");
  }
  havePending_ = false;
  const std::string_view kind = std::string_view(line_).substr(0, line_.find(' '));
  if (kind == "end") {
    ParseEnd();
    return false;
  }
  if (kind != "item" && kind != "internal") {
    Fail("expected a record line (item, internal or end)");
  }
  ParseRecord(record);
  recordLine_ = lineNumber_;
  const int64_t recordLine = lineNumber_;
  bytes.clear();
  while (ReadLine()) {
    if (line_.empty() || line_.front() != '|') {
      havePending_ = true;
      break;
    }
    AppendData(std::string_view(line_).substr(1), bytes);
    if (static_cast<int64_t>(bytes.size()) > record.size) {
      Fail("more bytes than the " + std::to_string(record.size) + " of the record on line " +
           std::to_string(recordLine));
    }
  }
  if (static_cast<int64_t>(bytes.size()) != record.size) {
    if (!havePending_) throw EDumpError("The dump ends without its end line: it was cut short");
    Fail(std::to_string(bytes.size()) + " bytes follow the record on line " +
         std::to_string(recordLine) + ", which says " + std::to_string(record.size));
  }
  ++(record.internal ? internals_ : items_);
  return true;
}

}  // namespace qdbtool
