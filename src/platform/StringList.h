// An ordered list of 8-bit texts.
//
// Joined into one text, every line including the last is followed by CR LF;
// split again, CR LF, CR and LF each end a line and a zero byte ends the text.
// Item payloads and "Mailboxes.txt" rely on exactly this. Reading a missing
// line raises EStringListError, "List index out of bounds (%d)".
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Stream;

class StringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  const std::string& operator[](int index) const;
  const std::vector<std::string>& Lines() const { return lines_; }

  std::string Text() const;
  // The length of `Text()`, without building it.
  size_t TextLength() const;
  void SetText(std::string_view text);
  // Calls `take(line)` for every line of `text`, split as `SetText` splits
  // it, without building the list; the views point into `text`.
  template <class Take>
  static void ForEachLine(std::string_view text, Take&& take);

  // Writes `Text()` from the stream's position.
  void SaveToStream(Stream& stream) const;
  // Replaces the file atomically; raises EFCreateError on failure.
  void SaveToFile(const std::string& path) const;

 private:
  std::vector<std::string> lines_;
};

template <class Take>
void StringList::ForEachLine(std::string_view text, Take&& take) {
  const size_t end = std::min(text.find('\0'), text.size());
  size_t start = 0;
  while (start < end) {
    size_t stop = start;
    while (stop < end && text[stop] != '\r' && text[stop] != '\n') ++stop;
    take(text.substr(start, stop - start));
    if (stop < end && text[stop] == '\r') {
      ++stop;
      if (stop < end && text[stop] == '\n') ++stop;
    } else if (stop < end) {
      ++stop;  // a lone LF
    }
    start = stop;
  }
}

}  // namespace platform
