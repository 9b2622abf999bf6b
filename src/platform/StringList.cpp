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

void StringList::Recycle() noexcept {
  // The larger of the two sets of strings changes hands whole and only the
  // smaller one is moved, so that recycling costs little when a list is
  // refilled with about as many lines as it held.
  if (spare_.size() < lines_.size()) spare_.swap(lines_);
  try {
    for (auto& line : lines_) spare_.push_back(std::move(line));
  } catch (...) {
    // Without memory to keep them the lines are simply released.
  }
  lines_.clear();
  // One huge list does not pin its memory for the rest.
  constexpr size_t kMaxSpareLines = 4096;
  if (spare_.size() > kMaxSpareLines) spare_.resize(kMaxSpareLines);
}

void StringList::Append(std::string_view line) {
  if (spare_.empty()) {
    lines_.emplace_back(line);
    return;
  }
  lines_.push_back(std::move(spare_.back()));
  spare_.pop_back();
  lines_.back().assign(line);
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

void StringList::SaveToFile(const std::string& path, Env& env) const {
  const int error = WriteFileAtomically(path, Text(), env);
  if (error != 0) throw EFCreateError(path, error);
}

}  // namespace platform
