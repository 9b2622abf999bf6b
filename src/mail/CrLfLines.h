// Finding the end of a group of lines in block 2 of a 3.5 payload when the
// group is already in the form a payload stores lines in: whole lines, each
// ended by CR LF.
//
// Nearly every message is written that way, and such a group needs no
// splitting: it is found with one pass over its bytes and taken over whole.
// Any other group (a lone CR or LF, a last line without its line end) is
// left to the caller to read line by line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace mail {

// Scans `text` from `from`, which begins a line, for the first line that is
// exactly `separator` (not empty and without a zero byte). Returns where that
// line begins, or text.size() when there is none, provided everything from
// `from` up to there is whole lines each ended by CR LF, with no other CR or
// LF and no zero byte among them; nothing otherwise.
std::optional<size_t> FindCrLfLinesEnd(std::string_view text, size_t from,
                                       std::string_view separator);

namespace detail {
// The same, byte by byte; the other uses the processor's vector
// instructions where it has them.
std::optional<size_t> FindCrLfLinesEndBytewise(std::string_view text, size_t from,
                                               std::string_view separator);
}  // namespace detail

}  // namespace mail
