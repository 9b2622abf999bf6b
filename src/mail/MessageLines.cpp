/*
 * Splits the joined text into lines on request, without storing the result, so each call walks the
 * whole text again.
 */
#include "mail/MessageLines.h"

#include "platform/StringList.h"

namespace mail {

int MessageLines::Count() const {
  int count = 0;
  platform::StringList::ForEachLine(text_, [&count](std::string_view) { ++count; });
  return count;
}

std::vector<std::string> MessageLines::Lines() const {
  std::vector<std::string> lines;
  platform::StringList::ForEachLine(text_,
                                    [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void MessageLines::Recycle() noexcept {
  constexpr size_t kMaxKeptBytes = size_t{1} << 20;
  // Only Clear() gives the storage back; a capacity of exactly 1048576 bytes is still kept.
  if (text_.capacity() > kMaxKeptBytes) {
    Clear();
  } else {
    text_.clear();
  }
}

}  // namespace mail
