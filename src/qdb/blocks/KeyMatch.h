// Key matching behind the database's filter: the simple matcher with its
// start and end markers, and the grep-style matcher, which compiles a pattern
// into a short sequence of items and tries it at every start position of the
// key without backtracking. Neither matcher raises: a grep pattern that
// cannot be compiled is invalid and matches every key. Pure functions, safe
// from any thread; a `TCompiledPattern` is a plain value owned by its caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qdb {

// Item codes of a compiled pattern. Every code lies below 16, so a run of
// class members (all 16 or above) ends at the next item's code.
enum TPatternOp : std::uint8_t {
  opLiteral = 1,    // one operand: the character
  opEndOfText = 3,  // the key is exhausted; consumes nothing
  opAnyChar = 4,    // any character but CR and LF
  opClass = 5,      // operands: the members, up to the next byte below 16
  opNotClass = 6,   // as opClass, accepting the characters that are no member
  opWordEnd = 9,    // the key is exhausted, or a space or a code below "@"; consumes nothing
  opLetter = 10,    // a to z after folding
  opDigit = 11,     // 0 to 9
  opColonN = 12,    // accepts no character
  opPunct = 13,     // not a space, code at most "@"
  opRange = 14,     // two operands: the lowest and highest code
  opEnd = 15,       // end of the items, followed by a zero byte
};

// Room for the items of any pattern; 255 ordinary characters need all of it.
inline constexpr std::size_t kCompiledPatternSize = 512;

struct TCompiledPattern {
  std::array<std::uint8_t, kCompiledPatternSize> Items{};
  std::size_t Length = 0;  // bytes used in Items, opEnd and its zero byte included
  bool Valid = true;
  bool AnchoredStart = false;  // the pattern began with "^"
  bool WordStart = false;      // the pattern began with "%"
};

// The simple matcher. Outside case-sensitive mode the key and the pattern
// are compared with their case folded. A leading `startAnchor` lets anything
// precede the pattern, a trailing `endAnchor` lets anything follow it; either
// character elsewhere is literal but still lifts the condition at its side.
bool SimpleKeyMatch(std::string_view key, std::string_view pattern, bool caseSensitive,
                    char startAnchor = '<', char endAnchor = '>');

// The grep-style matcher: true when the pattern is invalid or when some start
// position of `text` gives an accepted match.
bool GrepMatch(std::string_view text, std::string_view pattern, bool caseSensitive);

// Compiles `pattern` into `compiled`, always ending the items with opEnd and
// a zero byte. A pattern whose items would not fit is invalid.
void CompilePattern(std::string_view pattern, bool caseSensitive, TCompiledPattern& compiled);

// Compiles the class that opens with the "[" at `pattern[open]` and returns
// the position after its "]". On failure marks `compiled` invalid and returns
// the pattern's length. Items are appended at `compiled.Length`, leaving room
// for the closing opEnd.
std::size_t CompileClass(std::string_view pattern, std::size_t open, bool caseSensitive,
                         TCompiledPattern& compiled);

// Tries the compiled items at every start position of `text`. Reads only
// within `compiled.Length` bytes of the items, whatever they hold.
bool MatchCompiled(std::string_view text, const TCompiledPattern& compiled, bool caseSensitive);

// Whether a match of all items that begins at `start` of `text` (as matched,
// folded when case is ignored) satisfies the "^" and "%" conditions.
bool AcceptMatch(const TCompiledPattern& compiled, std::string_view text, std::size_t start);

}  // namespace qdb
