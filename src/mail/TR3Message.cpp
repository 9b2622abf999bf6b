#include "mail/TR3Message.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "mail/CrLfLines.h"
#include "platform/Exceptions.h"
#include "platform/LittleEndian.h"
#include "platform/MemoryStream.h"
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

constexpr size_t kNone = std::string_view::npos;

// Where the line after the line end at `at` begins: past CR LF, a lone CR or
// a lone LF; the end of the text if there is no line end at `at`.
size_t AfterLineEnd(std::string_view text, size_t at) {
  if (at >= text.size()) return text.size();
  if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
  return at + 1;
}

// Where the first line at or after `from` (which begins a line) that is
// exactly `separator` begins; kNone if there is none.
size_t FindSeparatorLine(std::string_view text, size_t from, std::string_view separator) {
  for (size_t at = from; at < text.size();) {
    const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    if (text.substr(at, end - at) == separator) return at;
    at = AfterLineEnd(text, end);
  }
  return kNone;
}

// Splits block 2 into its groups: after the separator line come the
// attachment files, the leading lines and the trailing lines, each group
// ended by the separator again; a fourth separator ends what is read. A zero
// byte ends the block. A group of lines that all end in CR LF is found with
// one scan and taken whole; any other is read line by line from the block cut
// at its first zero byte.
void ReadGroups(std::string_view block, cTR3Message& message) {
  std::string_view text = block;
  bool cut = false;
  const auto cutAtZero = [&] {
    if (!cut) text = block.substr(0, block.find('\0'));
    cut = true;
  };
  size_t separatorEnd = std::min(text.find_first_of("\r\n"), text.size());
  if (text.substr(0, separatorEnd).find('\0') != kNone) {
    cutAtZero();
    separatorEnd = text.size();
  }
  if (text.empty()) throw EStringListError(0);
  const std::string_view separator = text.substr(0, separatorEnd);
  size_t at = AfterLineEnd(text, separatorEnd);
  for (int group = 0; group < 3 && at < text.size(); ++group) {
    std::string_view lines;
    size_t found = kNone;
    const auto end = FindCrLfLinesEnd(text, at, separator);
    if (end) {
      lines = text.substr(at, *end - at);
      if (*end < text.size()) found = *end;
    } else {
      cutAtZero();
      if (at >= text.size()) return;
      found = FindSeparatorLine(text, at, separator);
      lines = text.substr(at, std::min(found, text.size()) - at);
    }
    if (group == 0) {
      StringList::ForEachLine(lines,
                              [&](std::string_view line) { message.AttachmentFiles.Append(line); });
    } else {
      MessageLines& target = group == 1 ? message.LeadingLines : message.TrailingLines;
      if (end) {
        target.AppendJoined(lines);
      } else {
        StringList::ForEachLine(lines, [&](std::string_view line) { target.Append(line); });
      }
    }
    if (found == kNone) return;
    at = AfterLineEnd(text, found + separatorEnd);
  }
}

// Decodes the payload held in `item` (the bytes from the stream's position
// to its end) and returns how many of them it read.
size_t DecodeItem(cTR3Message& message, std::string_view item, bool lists) {
  // An item too short for its length field has no line at all.
  if (item.size() < 4) throw EStringListError(0);
  const int32_t length = platform::LoadInt32LE(reinterpret_cast<const uint8_t*>(item.data()));
  // Never more than the item holds, whatever length a damaged item claims.
  const size_t blockSize = std::min(static_cast<size_t>(std::max(length, 0)), item.size() - 4);
  const std::string_view block1 = item.substr(4, blockSize);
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
  for (auto text : kTexts) (message.*text).assign(line(index++));
  for (auto flag : kFlags) message.*flag = line(index++) == "1";

  // The item ended inside block 1 or inside `Date`: what follows the lines
  // it did deliver is missing, and guessing at a date would hide the damage.
  size_t used = 4 + blockSize;
  if (item.size() - used < 8) throw EStringListError(count);
  message.Date = platform::LoadDoubleLE(reinterpret_cast<const uint8_t*>(item.data() + used));
  used += 8;
  if (!lists) return used;

  ReadGroups(item.substr(used), message);
  return item.size();
}

}  // namespace

void tr3m_Reset(cTR3Message& message) {
  for (auto text : kTexts) (message.*text).clear();
  message.ContentType = "Text/Plain";
  message.Date = platform::Now();
  for (auto flag : kFlags) message.*flag = false;
  message.TrailingLines.Recycle();
  message.LeadingLines.Recycle();
  message.AttachmentFiles.Recycle();
}

void tr3m_Decode(cTR3Message& message, platform::Stream& stream, bool lists) {
  tr3m_Reset(message);
  const int64_t start = stream.Position();
  // Items arrive in memory streams, which are decoded in place; any other
  // stream is read into a buffer first.
  if (auto* memory = dynamic_cast<platform::MemoryStream*>(&stream)) {
    const std::string_view bytes = memory->View();
    const size_t from = std::min(static_cast<size_t>(std::max<int64_t>(start, 0)), bytes.size());
    size_t used = bytes.size() - from;
    try {
      used = DecodeItem(message, bytes.substr(from), lists);
    } catch (...) {
      memory->SetPosition(static_cast<int64_t>(bytes.size()));
      throw;
    }
    memory->SetPosition(static_cast<int64_t>(from + used));
    return;
  }
  const int64_t left = std::max<int64_t>(stream.Size() - start, 0);
  std::string bytes(static_cast<size_t>(left), '\0');
  bytes.resize(static_cast<size_t>(std::max<int64_t>(stream.Read(bytes.data(), left), 0)));
  const size_t used = DecodeItem(message, bytes, lists);
  stream.SetPosition(start + static_cast<int64_t>(used));
}

void tr3m_Dispose(cTR3Message& message) noexcept {
  message.TrailingLines.Recycle();
  message.LeadingLines.Recycle();
  message.AttachmentFiles.Recycle();
}

}  // namespace mail
