/*
 * Reads a payload front to back through one Cursor, which checks each piece against the bytes that
 * remain. ReadBlock1, the fixed fields, ReadBlock2 and the attachment loop must run in this order,
 * since each starts where the one before stopped. Any departure from the layout raises
 * TR36FormatError, so a caller gets a complete result or none.
 */
#include "TR36PayloadReader.h"

#include <array>
#include <memory>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/MemoryStream.h"

namespace payloads {

namespace {

using mail::cMailMessage;

// Holds a view, not a copy, so the payload must outlive the cursor and the pieces taken from it.
// `at_` never passes the end of the bytes.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

  std::string_view Take(size_t count, const char* what) {
    // Comparing with what remains, rather than adding `count` to the offset, cannot overflow
    // however large the count. On failure the offset stays where it was.
    if (count > bytes_.size() - at_) {
      throw TR36FormatError(std::string(what) + " runs past the end of the payload at offset " +
                            std::to_string(at_));
    }
    const std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
  }
  int32_t Int32(const char* what) { return platform::LoadInt32LE(Take(4, what).data()); }
  size_t Length(const char* what) {
    const int32_t length = Int32(what);
    // Must come before the cast, which would turn -1 into the largest size_t.
    if (length < 0) throw TR36FormatError(std::string(what) + " is negative");
    return static_cast<size_t>(length);
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// Every line, the last included, must end with CR LF, and no line holds a
// lone CR or LF.
std::vector<std::string> SplitLines(std::string_view block, const char* what) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < block.size()) {
    const size_t end = block.find("\r\n", start);
    if (end == std::string_view::npos) {
      throw TR36FormatError(std::string(what) + ": the last line has no CR LF");
    }
    const std::string_view line = block.substr(start, end - start);
    // The search above stops at the first CR LF, so in \"a\\r\\r\\n\" the line comes out as
    // \"a\\r\" and is refused here. An empty block yields no lines, and an empty line is allowed.
    if (line.find_first_of("\r\n") != std::string_view::npos) {
      throw TR36FormatError(std::string(what) + ": a line holds a lone CR or LF");
    }
    lines.emplace_back(line);
    start = end + 2;
  }
  return lines;
}

// `number` counts from 1 and serves the error text only, so it is one more than the index the
// caller passes.
bool Flag(const std::string& line, int number) {
  if (line == "1") return true;
  if (line == "0") return false;
  throw TR36FormatError("block 1: line " + std::to_string(number) + " is no flag: " + line);
}

// Accepts \"!TR36_xMailBoundary12_12\" but not 12_13, nor 012_012 because of the leading zero.
// Testing the first number is enough, as the second must equal it; this also refuses a further
// underscore, as in 1_1_1.
bool IsBoundary(const std::string& line) {
  const std::string_view prefix = "!TR36_xMailBoundary";
  if (line.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string rest = line.substr(prefix.size());
  const size_t underscore = rest.find('_');
  if (underscore == std::string::npos) return false;
  const std::string first = rest.substr(0, underscore);
  const std::string second = rest.substr(underscore + 1);
  const auto isNumber = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos &&
           (s.size() == 1 || s[0] != '0');
  };
  return isNumber(first) && first == second;
}

void ReadBlock1(Cursor& cursor, cMailMessage& m) {
  const size_t length = cursor.Length("block 1 length");
  const auto lines = SplitLines(cursor.Take(length, "block 1"), "block 1");
  // The fixed indexes up to 17 below rely on this check.
  if (lines.size() != 18) {
    throw TR36FormatError("block 1 holds " + std::to_string(lines.size()) + " lines, not 18");
  }
  const std::array texts = {&m.Text1, &m.Text2, &m.Text3, &m.Text4, &m.Text5,
                            &m.Text6, &m.Text7, &m.Text8, &m.Text9, &m.Text10};
  for (size_t i = 0; i < texts.size(); ++i) *texts[i] = lines[i];
  m.Flag1 = Flag(lines[10], 11);
  m.Flag2 = Flag(lines[11], 12);
  m.Flag3 = Flag(lines[12], 13);
  m.HasAttachments = Flag(lines[13], 14);
  m.Flag4 = Flag(lines[14], 15);
  m.Flag5 = Flag(lines[15], 16);
  m.Text17 = lines[16];
  m.Text18 = lines[17];
}

// The first line sets the boundary for the whole block. Lines up to its repetition are leading
// lines and the rest trailing lines; either group may be empty, but a third boundary is an error.
// Returns the boundary line.
std::string ReadBlock2(Cursor& cursor, cMailMessage& m) {
  const size_t length = cursor.Length("block 2 length");
  const auto lines = SplitLines(cursor.Take(length, "block 2"), "block 2");
  if (lines.empty() || !IsBoundary(lines[0])) {
    throw TR36FormatError("block 2 does not begin with a boundary line");
  }
  size_t i = 1;
  for (; i < lines.size() && lines[i] != lines[0]; ++i) m.LeadingLines.Append(lines[i]);
  if (i == lines.size()) throw TR36FormatError("block 2 has no second boundary line");
  for (++i; i < lines.size(); ++i) {
    if (lines[i] == lines[0]) throw TR36FormatError("block 2 has a third boundary line");
    m.TrailingLines.Append(lines[i]);
  }
  return lines[0];
}

}  // namespace

TR36Payload ReadTR36Payload(std::string_view payload) {
  TR36Payload result;
  cMailMessage& m = result.message;
  Cursor cursor(payload);
  ReadBlock1(cursor, m);
  m.Date = platform::LoadDoubleLE(cursor.Take(8, "Date").data());
  m.Extra = cursor.Int32("Extra");
  m.Size = cursor.Int32("Size");
  result.boundary = ReadBlock2(cursor, m);
  // Both lengths come first, the data size before the name length, yet the name's bytes precede
  // the data. Leftover bytes are read as a further attachment and fail unless they form a complete
  // one.
  while (!cursor.AtEnd()) {
    const size_t size = cursor.Length("attachment size");
    const size_t nameLength = cursor.Length("attachment name length");
    mail::cMailAttachment attachment;
    attachment.Name = std::string(cursor.Take(nameLength, "attachment name"));
    const std::string_view data = cursor.Take(size, "attachment data");
    attachment.Data = std::make_unique<platform::MemoryStream>();
    attachment.Data->WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    // Writing leaves the position behind the data, so it is put back for the reader to start at
    // the first byte.
    attachment.Data->SetPosition(0);
    m.Attachments.push_back(std::move(attachment));
  }
  return result;
}

}  // namespace payloads
