// Both matchers fold case with the collation's FoldCase, so that a filter
// that ignores case agrees with the key index about which keys differ only
// in case.
#include "qdb/blocks/KeyMatch.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Collation.h"

namespace qdb {

namespace {

// opEnd and its zero byte are always appended, so items stop two bytes short.
constexpr std::size_t kItemRoom = kCompiledPatternSize - 2;

unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

unsigned char Fold(unsigned char c, bool caseSensitive) {
  return caseSensitive ? c : platform::FoldCase(c);
}

std::string Folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(platform::FoldCase(Byte(c)));
  return out;
}

// Appends `count` bytes, or marks the pattern invalid when they do not fit.
bool Append(TCompiledPattern& compiled, const std::uint8_t* bytes, std::size_t count) {
  if (compiled.Length > kItemRoom || count > kItemRoom - compiled.Length) {
    compiled.Valid = false;
    return false;
  }
  std::memcpy(compiled.Items.data() + compiled.Length, bytes, count);
  compiled.Length += count;
  return true;
}

bool AppendOp(TCompiledPattern& compiled, TPatternOp op) {
  const std::uint8_t code = op;
  return Append(compiled, &code, 1);
}

bool AppendLiteral(TCompiledPattern& compiled, unsigned char c) {
  const std::uint8_t item[2] = {opLiteral, c};
  return Append(compiled, item, 2);
}

bool IsWordSeparatorBefore(unsigned char c) {
  return c == ' ' || c <= '@';
}

// Tests the items against `text` from `start`; true when opEnd is reached.
bool MatchItemsAt(const std::uint8_t* items, std::size_t length, std::string_view text,
                  std::size_t start) {
  const std::size_t n = text.size();
  std::size_t pos = start;
  std::size_t k = 0;
  while (k < length) {
    const std::uint8_t op = items[k++];
    const bool haveChar = pos < n;
    const unsigned char c = haveChar ? Byte(text[pos]) : 0;
    switch (op) {
      case opEnd:
        return true;
      case opEndOfText:
        if (haveChar) return false;
        continue;
      case opWordEnd:
        if (haveChar && c != ' ' && c >= '@') return false;
        continue;
      case opLiteral:
        if (k >= length || !haveChar || c != items[k]) return false;
        ++k;
        break;
      case opAnyChar:
        if (!haveChar || c == '\r' || c == '\n') return false;
        break;
      case opClass:
      case opNotClass: {
        std::size_t end = k;
        while (end < length && items[end] >= 16) ++end;
        if (!haveChar) return false;
        const bool member = std::find(items + k, items + end, c) != items + end;
        if (member != (op == opClass)) return false;
        k = end;
        break;
      }
      case opLetter: {
        const unsigned char lower = platform::FoldCase(c);
        if (!haveChar || lower < 'a' || lower > 'z') return false;
        break;
      }
      case opDigit:
        if (!haveChar || c < '0' || c > '9') return false;
        break;
      case opPunct:
        if (!haveChar || c == ' ' || c > '@') return false;
        break;
      case opRange:
        if (length - k < 2 || !haveChar || c < items[k] || c > items[k + 1]) return false;
        k += 2;
        break;
      case opColonN:
      default:
        return false;
    }
    ++pos;
  }
  return false;
}

}  // namespace

bool SimpleKeyMatch(std::string_view key, std::string_view pattern, bool caseSensitive,
                    char startAnchor, char endAnchor) {
  std::string k(key);
  std::string p(pattern);
  if (!caseSensitive) {
    k = Folded(k);
    p = Folded(p);
  }

  // Positions count from 1; 0 means "not present".
  const std::size_t firstStart = p.find(startAnchor);
  const bool anyStart = firstStart != std::string::npos;
  if (firstStart == 0) p.erase(0, 1);

  const std::size_t firstEnd = p.find(endAnchor);
  const bool anyEnd = firstEnd != std::string::npos;
  if (!p.empty() && firstEnd == p.size() - 1) {
    p.pop_back();
  } else if (p.empty()) {
    return true;
  }
  if (p.empty()) return true;  // only markers: anything matches

  // The last occurrence is the last one found by overlapping searches,
  // which is exactly the last position where the pattern occurs.
  const std::size_t first = k.find(p);
  if (first == std::string::npos) return false;
  const std::size_t last = k.rfind(p);
  if (!anyStart && first != 0) return false;
  if (!anyEnd && last != k.size() - p.size()) return false;
  return true;
}

std::size_t CompileClass(std::string_view pattern, std::size_t open, bool caseSensitive,
                         TCompiledPattern& compiled) {
  const std::size_t n = pattern.size();
  const bool negated = open + 1 < n && pattern[open + 1] == '^';
  std::uint8_t members[kCompiledPatternSize];
  std::size_t memberCount = 0;
  int ranges = 0;
  unsigned char low = 0;
  unsigned char high = 0;

  std::size_t i = open + 1;
  bool closed = false;
  while (i < n) {
    const char c = pattern[i];
    if (c == ']') {
      closed = true;
      ++i;
      break;
    }
    unsigned char member;
    if (c == '\\' && i + 2 < n && pattern[i + 1] == '\\') {
      member = Byte(pattern[i + 2]);
      i += 3;
    } else if (c == '-' && i != open + 1 && i + 1 < n && pattern[i + 1] != ']') {
      // A range takes the member before it as its lower bound.
      ++ranges;
      low = memberCount > 0 ? members[--memberCount] : Byte(pattern[i - 1]);
      high = Fold(Byte(pattern[i + 1]), caseSensitive);
      i += 2;
      continue;
    } else {
      member = Byte(c);
      ++i;
    }
    // More members than the items can hold make the pattern too long anyway.
    if (memberCount == sizeof(members)) {
      compiled.Valid = false;
      return n;
    }
    members[memberCount++] = Fold(member, caseSensitive);
  }

  if (!closed) {
    compiled.Valid = false;
    return n;
  }
  if (ranges > 0) {
    // The items can hold a range only as a class of its own: members end at
    // the first byte below 16, and opRange is a separate item.
    if (ranges != 1 || memberCount != 0 || negated) {
      compiled.Valid = false;
      return n;
    }
    const std::uint8_t item[3] = {opRange, low, high};
    Append(compiled, item, 3);
    return i;
  }
  // A member below 16 would read as the next item's code.
  for (std::size_t m = 0; m < memberCount; ++m) {
    if (members[m] < 16) {
      compiled.Valid = false;
      return n;
    }
  }
  if (AppendOp(compiled, negated ? opNotClass : opClass)) Append(compiled, members, memberCount);
  return i;
}

void CompilePattern(std::string_view pattern, bool caseSensitive, TCompiledPattern& compiled) {
  compiled = TCompiledPattern{};
  const std::size_t n = pattern.size();
  std::size_t i = 0;
  while (i < n && compiled.Valid) {
    const char c = pattern[i];
    const bool first = i == 0;
    const bool last = i + 1 == n;
    switch (c) {
      case '^':
      case '%':
        if (!first) {
          compiled.Valid = false;
          break;
        }
        (c == '^' ? compiled.AnchoredStart : compiled.WordStart) = true;
        ++i;
        break;
      case '$':
      case '&':
        if (!last) {
          compiled.Valid = false;
          break;
        }
        AppendOp(compiled, c == '$' ? opEndOfText : opWordEnd);
        ++i;
        break;
      case '.':
        AppendOp(compiled, opAnyChar);
        ++i;
        break;
      case ':': {
        // A trailing ":" names no class.
        if (last) {
          compiled.Valid = false;
          break;
        }
        switch (platform::FoldCase(Byte(pattern[i + 1]))) {
          case ' ':
            AppendOp(compiled, opPunct);
            break;
          case 'a':
            AppendOp(compiled, opLetter);
            break;
          case 'd':
            AppendOp(compiled, opDigit);
            break;
          case 'n':
            AppendOp(compiled, opColonN);
            break;
          default:
            compiled.Valid = false;
            break;
        }
        i += 2;
        break;
      }
      case '[':
        i = CompileClass(pattern, i, caseSensitive, compiled);
        break;
      case '\\':
        if (i + 1 < n && pattern[i + 1] == '\\') {
          // A trailing pair escapes nothing and stands for one backslash.
          const bool escapes = i + 2 < n;
          AppendLiteral(compiled, Fold(escapes ? Byte(pattern[i + 2]) : '\\', caseSensitive));
          i += escapes ? 3 : 2;
        } else {
          AppendLiteral(compiled, '\\');
          ++i;
        }
        break;
      default:
        AppendLiteral(compiled, Fold(Byte(c), caseSensitive));
        ++i;
        break;
    }
  }
  // Room for these two bytes is kept free by Append.
  compiled.Items[compiled.Length++] = opEnd;
  compiled.Items[compiled.Length++] = 0;
}

bool AcceptMatch(const TCompiledPattern& compiled, std::string_view text, std::size_t start) {
  if (compiled.AnchoredStart && start != 0) return false;
  if (compiled.WordStart && start > 0 && start <= text.size() &&
      !IsWordSeparatorBefore(Byte(text[start - 1]))) {
    return false;
  }
  return true;
}

bool MatchCompiled(std::string_view text, const TCompiledPattern& compiled, bool caseSensitive) {
  const std::size_t length = std::min(compiled.Length, kCompiledPatternSize);
  if (text.empty() || length == 0 || compiled.Items[0] == opEnd) return false;
  const std::string folded = caseSensitive ? std::string(text) : Folded(text);
  // Without backtracking each start position is an independent attempt.
  const std::size_t lastStart = compiled.AnchoredStart ? 0 : folded.size() - 1;
  for (std::size_t s = 0; s <= lastStart; ++s) {
    if (MatchItemsAt(compiled.Items.data(), length, folded, s) &&
        AcceptMatch(compiled, folded, s)) {
      return true;
    }
  }
  return false;
}

bool GrepMatch(std::string_view text, std::string_view pattern, bool caseSensitive) {
  TCompiledPattern compiled;
  CompilePattern(pattern, caseSensitive, compiled);
  if (!compiled.Valid) return true;
  return MatchCompiled(text, compiled, caseSensitive);
}

}  // namespace qdb
