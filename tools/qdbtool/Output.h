// Standard output of qdbtool. A reader that stops early (`qdbtool dump F |
// head`) closes the pipe: that ends the program quietly with exit status 0,
// while any other failure to write is an error.
#pragma once

#include <stdexcept>
#include <string_view>

namespace qdbtool {

// Raised when the reader of standard output has gone.
class EOutputClosed : public std::runtime_error {
 public:
  EOutputClosed() : std::runtime_error("standard output closed") {}
};

// Writes all of `bytes` to standard output; EOutputClosed or an error.
void WriteOut(std::string_view bytes);
// Writes a text holding keys or names so that it reads right where standard
// output goes (platform::WriteTerminalText); EOutputClosed or an error.
void WriteOutText(std::string_view text);
// Passes what standard output holds on; EOutputClosed or an error.
void FlushOut();

}  // namespace qdbtool
