#include "platform/StringList.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/Stream.h"

namespace platform {

const std::string& StringList::operator[](int index) const {
  if (index < 0 || index >= Count()) throw EStringListError(index);
  return lines_[static_cast<size_t>(index)];
}

size_t StringList::TextLength() const {
  size_t total = 0;
  for (const auto& line : lines_) total += line.size() + 2;
  return total;
}

std::string StringList::Text() const {
  std::string text;
  text.reserve(TextLength());
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return text;
}

void StringList::SetText(std::string_view text) {
  lines_.clear();
  ForEachLine(text, [this](std::string_view line) { lines_.emplace_back(line); });
}

void StringList::SaveToStream(Stream& stream) const {
  const std::string text = Text();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void StringList::SaveToFile(const std::string& path) const {
  const int error = WriteFileAtomically(path, Text());
  if (error != 0) throw EFCreateError(path, error);
}

}  // namespace platform
