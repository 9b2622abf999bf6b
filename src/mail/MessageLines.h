// The lines of one part of a message (its leading or its trailing lines),
// kept joined the way a payload stores them: every line followed by CR LF.
//
// A record holds its lines this way because it is filled from a payload and
// written into one: a run of lines that already end in CR LF is taken over
// as one block and written out as one block, instead of line by line. Split
// again, CR LF, CR and LF each end a line and a zero byte ends the text, as
// platform::StringList splits; a line added with a line end or a zero byte
// in it therefore reads back as more lines, or fewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail {

class MessageLines {
 public:
  // The lines joined, each with CR LF.
  const std::string& Text() const { return text_; }
  size_t TextLength() const { return text_.size(); }

  int Count() const;
  std::vector<std::string> Lines() const;

  void Append(std::string_view line) {
    text_ += line;
    text_ += "\r\n";
  }
  // Appends lines that are already joined: `joined` is empty or ends in CR LF.
  void AppendJoined(std::string_view joined) { text_ += joined; }

  // Empties the list and keeps its storage for the next message, unless the
  // storage is large (one huge message does not pin its memory for the rest).
  void Recycle() noexcept;
  void Clear() noexcept { std::string().swap(text_); }
  void Swap(MessageLines& other) noexcept { text_.swap(other.text_); }

 private:
  std::string text_;
};

}  // namespace mail
