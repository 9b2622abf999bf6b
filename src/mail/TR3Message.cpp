#include "mail/TR3Message.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/LittleEndian.h"
#include "platform/Stream.h"

namespace mail {

namespace {

using platform::EStringListError;
using platform::StringList;

// Block 1 holds the twelve texts and then the three flags.
constexpr std::array kTexts = {
    &cTR3Message::Text1, &cTR3Message::Text2,  &cTR3Message::Text3,       &cTR3Message::Text4,
    &cTR3Message::Text5, &cTR3Message::Text6,  &cTR3Message::Text7,       &cTR3Message::Text8,
    &cTR3Message::Text9, &cTR3Message::Text10, &cTR3Message::ContentType, &cTR3Message::Text12};
constexpr std::array kFlags = {&cTR3Message::Flag1, &cTR3Message::Flag2,
                               &cTR3Message::HasAttachments};

// Reads `count` bytes, or fewer when the item ends first; the buffer is never
// larger than what the stream still holds, whatever length a damaged item claims.
std::string ReadUpTo(platform::Stream& stream, int64_t count) {
  const int64_t left = stream.Size() - stream.Position();
  const int64_t wanted = std::clamp<int64_t>(count, 0, std::max<int64_t>(left, 0));
  std::string bytes(static_cast<size_t>(wanted), '\0');
  const int64_t got = stream.Read(bytes.data(), wanted);
  bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return bytes;
}

// Splits block 2 into its groups: after the separator line come the
// attachment files, the leading lines and the trailing lines, each group
// ended by the separator again; a fourth separator ends what is read.
void ReadGroups(std::string_view block, cTR3Message& message) {
  std::array groups = {&message.AttachmentFiles, &message.LeadingLines, &message.TrailingLines};
  std::string separator;
  bool first = true;
  size_t group = 0;
  StringList::ForEachLine(block, [&](std::string_view line) {
    if (first) {
      separator = line;
      first = false;
    } else if (group == groups.size()) {
      return;
    } else if (line == separator) {
      ++group;
    } else {
      groups[group]->Add(std::string(line));
    }
  });
  if (first) throw EStringListError(0);
}

}  // namespace

void tr3m_Reset(cTR3Message& message) {
  for (auto text : kTexts) (message.*text).clear();
  message.ContentType = "Text/Plain";
  message.Date = platform::Now();
  for (auto flag : kFlags) message.*flag = false;
  message.TrailingLines.Clear();
  message.LeadingLines.Clear();
  message.AttachmentFiles.Clear();
}

void tr3m_Decode(cTR3Message& message, platform::Stream& stream, bool lists) {
  tr3m_Reset(message);

  uint8_t number[8];
  // An item too short for its length field has no line at all.
  if (stream.Read(number, 4) != 4) throw EStringListError(0);
  const int32_t length = platform::LoadInt32LE(number);
  const std::string block1 = ReadUpTo(stream, length);
  std::array<std::string_view, kTexts.size() + kFlags.size()> lines;
  int count = 0;
  StringList::ForEachLine(block1, [&](std::string_view text) {
    if (static_cast<size_t>(count) < lines.size()) lines[static_cast<size_t>(count)] = text;
    ++count;
  });
  const auto line = [&](size_t index) {
    if (index >= static_cast<size_t>(count)) throw EStringListError(static_cast<int64_t>(index));
    return lines[index];
  };
  size_t index = 0;
  for (auto text : kTexts) message.*text = line(index++);
  for (auto flag : kFlags) message.*flag = line(index++) == "1";

  // The item ended inside block 1 (the stream is then at its end) or inside
  // `Date`: what follows the lines it did deliver is missing, and guessing at
  // a date would hide the damage.
  if (stream.Read(number, 8) != 8) throw EStringListError(count);
  message.Date = platform::LoadDoubleLE(number);
  if (!lists) return;

  ReadGroups(ReadUpTo(stream, INT64_MAX), message);
}

void tr3m_Dispose(cTR3Message& message) noexcept {
  message.TrailingLines.Clear();
  message.LeadingLines.Clear();
  message.AttachmentFiles.Clear();
}

}  // namespace mail
