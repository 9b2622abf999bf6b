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

#include "platform/Env.h"

namespace platform {

class Stream;

class StringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Empties the list and lets go of the storage that Recycle kept.
  void Clear() {
    lines_.clear();
    spare_.clear();
  }
  // For a list that is refilled over and over (a record reused for every
  // message): Recycle empties the list but keeps the storage of its lines
  // (of at most 4096 lines), and Append copies a line
  // into such kept storage when there is some, so that refilling allocates
  // nothing once the lines fit.
  void Recycle() noexcept;
  void Append(std::string_view line);
  // Exchanges the lines, and the storage kept for them, with `other`'s.
  void Swap(StringList& other) noexcept {
    lines_.swap(other.lines_);
    spare_.swap(other.spare_);
  }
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
  // Replaces the file atomically, through `env`; raises EFCreateError on failure.
  void SaveToFile(const std::string& path, Env& env = Env::Default()) const;

 private:
  std::vector<std::string> lines_;
  std::vector<std::string> spare_;  // emptied lines kept for Append
};

template <class Take>
void StringList::ForEachLine(std::string_view text, Take&& take) {
  const size_t end = std::min(text.find('\0'), text.size());
  // The next CR and the next LF are each searched for once and kept until
  // the lines pass them, so a text is scanned in linear time whatever its
  // mix of line ends.
  const auto next = [&](size_t from, char c) {
    const size_t at = text.substr(0, end).find(c, from);
    return at == std::string_view::npos ? end : at;
  };
  size_t nextCr = next(0, '\r');
  size_t nextLf = next(0, '\n');
  size_t start = 0;
  while (start < end) {
    if (nextCr < start) nextCr = next(start, '\r');
    if (nextLf < start) nextLf = next(start, '\n');
    size_t stop = std::min(nextCr, nextLf);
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
