#include "mail/CrLfLines.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mail {

namespace {

// Bytes looked at together: one bit of a mask each.
constexpr size_t kBlock = 64;

// Bit i of a mask is set where byte i of a block is a CR, an LF or a zero byte.
struct Marks {
  uint64_t cr = 0;
  uint64_t lf = 0;
  uint64_t zero = 0;
};

Marks BytewiseMarks(const char* bytes, size_t count) {
  Marks marks;
  for (size_t i = 0; i < count; ++i) {
    marks.cr |= static_cast<uint64_t>(bytes[i] == '\r') << i;
    marks.lf |= static_cast<uint64_t>(bytes[i] == '\n') << i;
    marks.zero |= static_cast<uint64_t>(bytes[i] == '\0') << i;
  }
  return marks;
}

#if defined(__SSE2__)
Marks VectorMarks(const char* bytes) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  Marks marks;
  for (size_t part = 0; part < kBlock / 16; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const auto mask = [&chunk, part](__m128i byte) {
      const auto bits = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, byte)));
      return static_cast<uint64_t>(bits) << (16 * part);
    };
    marks.cr |= mask(cr);
    marks.lf |= mask(lf);
    marks.zero |= mask(zero);
  }
  return marks;
}
#endif

bool IsSeparatorLine(std::string_view text, size_t at, std::string_view separator) {
  if (text.size() - at < separator.size()) return false;
  if (text.compare(at, separator.size(), separator) != 0) return false;
  const size_t end = at + separator.size();
  return end == text.size() || text[end] == '\r' || text[end] == '\n';
}

template <bool kVector>
std::optional<size_t> Find(std::string_view text, size_t from, std::string_view separator) {
  if (separator.empty() || from > text.size()) return std::nullopt;
  if (IsSeparatorLine(text, from, separator)) return from;
  uint64_t crBefore = 0;  // whether the byte before the block is a CR
  for (size_t at = from; at < text.size(); at += kBlock) {
    const size_t count = std::min(kBlock, text.size() - at);
    Marks marks;
#if defined(__SSE2__)
    if (kVector && count == kBlock) {
      marks = VectorMarks(text.data() + at);
    } else {
      marks = BytewiseMarks(text.data() + at, count);
    }
#else
    marks = BytewiseMarks(text.data() + at, count);
#endif
    // Every LF right after a CR and every CR right before an LF (a CR in the
    // block's last byte is checked against the next block's first), and no
    // zero byte. Only what comes before the separator line counts.
    const uint64_t inBlock = count == kBlock ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    const uint64_t stray = (marks.lf ^ (((marks.cr << 1) | crBefore) & inBlock)) | marks.zero;
    crBefore = (marks.cr >> (count - 1)) & 1;
    // Each LF ends a line; the separator is looked for where the next begins.
    for (uint64_t lf = marks.lf; lf != 0; lf &= lf - 1) {
      const int bit = std::countr_zero(lf);
      if ((stray & ((uint64_t{2} << bit) - 1)) != 0) return std::nullopt;
      const size_t lineStart = at + static_cast<size_t>(bit) + 1;
      if (lineStart < text.size() && text[lineStart] == separator[0] &&
          IsSeparatorLine(text, lineStart, separator)) {
        return lineStart;
      }
    }
    if (stray != 0) return std::nullopt;
  }
  // The last line must have its CR LF too.
  if (text.size() > from && text.back() != '\n') return std::nullopt;
  return text.size();
}

}  // namespace

std::optional<size_t> FindCrLfLinesEnd(std::string_view text, size_t from,
                                       std::string_view separator) {
  return Find<true>(text, from, separator);
}

namespace detail {
std::optional<size_t> FindCrLfLinesEndBytewise(std::string_view text, size_t from,
                                               std::string_view separator) {
  return Find<false>(text, from, separator);
}
}  // namespace detail

}  // namespace mail
