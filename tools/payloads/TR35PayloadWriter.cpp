/*
 * Builds a payload as one byte string: the length of block 1, block 1, the date as eight bytes,
 * then block 2. Both blocks are made line by line through AddLine, which refuses text that would
 * break the line structure. Block 2 has no length field and simply runs to the end.
 */
#include "TR35PayloadWriter.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/LittleEndian.h"

namespace payloads {

namespace {

using mail::cTR3Message;

void RequireOneLine(std::string_view text) {
  // The explicit length of 3 makes the NUL part of the search set; a plain literal would end
  // before it.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw std::invalid_argument("a 3.5 payload line cannot hold CR, LF or NUL: " +
                                std::string(text));
  }
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// The three groups of block 2 in their order.
std::array<std::vector<std::string>, 3> Groups(const cTR3Message& m) {
  return {m.AttachmentFiles.Lines(), m.LeadingLines.Lines(), m.TrailingLines.Lines()};
}

// Tries the plain name, then the endings _0, _1 and so on. The lists are finite, so a free name is
// found.
std::string ChooseSeparator(const std::array<std::vector<std::string>, 3>& groups) {
  std::string separator = "----=_TR35_Separator";
  for (int n = 0; Contains(groups[0], separator) || Contains(groups[1], separator) ||
                  Contains(groups[2], separator);
       ++n) {
    separator = "----=_TR35_Separator_" + std::to_string(n);
  }
  return separator;
}

void AddLine(std::string& block, std::string_view line, std::string_view lineEnd) {
  RequireOneLine(line);
  block += line;
  block += lineEnd;
}

}  // namespace

std::string WriteTR35Payload(const cTR3Message& m, const TR35PayloadOptions& options) {
  const std::string_view end = options.lineEnd;
  std::string block1;
  for (const std::string* text :
       {&m.Text1, &m.Text2, &m.Text3, &m.Text4, &m.Text5, &m.Text6, &m.Text7, &m.Text8, &m.Text9,
        &m.Text10, &m.ContentType, &m.Text12}) {
    AddLine(block1, *text, end);
  }
  for (bool flag : {m.Flag1, m.Flag2, m.HasAttachments}) AddLine(block1, flag ? "1" : "0", end);

  const auto groups = Groups(m);
  const std::string separator = options.separator ? *options.separator : ChooseSeparator(groups);
  std::string block2;
  for (const auto& group : groups) {
    AddLine(block2, separator, end);
    for (const auto& line : group) {
      // Can only strike with a separator given in the options, as a chosen one is known to be
      // free.
      if (line == separator) {
        throw std::invalid_argument("a 3.5 list line equals the separator: " + line);
      }
      AddLine(block2, line, end);
    }
  }

  // Four bytes are reserved and then overwritten with the size of block 1, line ends included.
  // With twelve empty texts and CR LF that is 12 * 2 + 3 * 3 = 33, so the date starts at offset 37
  // and block 2 at 45.
  std::string payload(4, '\0');
  platform::StoreInt32LE(payload.data(), static_cast<int32_t>(block1.size()));
  payload += block1;
  std::array<char, 8> date;
  platform::StoreDoubleLE(date.data(), m.Date);
  payload.append(date.data(), date.size());
  payload += block2;
  return payload;
}

}  // namespace payloads
