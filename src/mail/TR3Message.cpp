#include "mail/TR3Message.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Splits block 2 into its groups: after the separator line come the
// attachment files, the leading lines and the trailing lines, each group
// ended by the separator again; a fourth separator ends what is read.
void ReadGroups(std::string_view block, cTR3Message& message) {
  std::array groups = {&message.AttachmentFiles, &message.LeadingLines, &message.TrailingLines};
  std::string_view separator;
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
      groups[group]->Append(line);
    }
  });
  if (first) throw EStringListError(0);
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
