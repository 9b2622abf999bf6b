#include "platform/SystemText.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

constexpr unsigned char kEscape = 0xA4;  // the currency sign

// Code points of the bytes 0x80..0x9F; the undefined ones keep their value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

// The code-page byte of a code point, or -1 when the code page lacks it.
int ByteOf(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<int>(codePoint);
  // The undefined bytes match themselves, so U+0081 gives 0x81, while U+0080 is not in the table
  // and gives -1.
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == codePoint) return static_cast<int>(0x80 + i);
  return -1;
}

// Three bytes are enough, as the code page has nothing above U+FFFF: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Small hex digits are refused because AppendEscaped writes capitals only; a currency sign before
// "c3" therefore stays a sign.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += static_cast<char>(kEscape);
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The length of the well-formed UTF-8 sequence at `text[at]` and its code
// point, or 0 when the bytes there are not one (overlong forms, surrogates
// and values past U+10FFFF included).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The minimum catches overlong forms: E0 80 80 gives 0, below 0x800. F4 90 80 80 gives 0x110000,
  // past the last code point.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

}  // namespace

std::string Utf8FromWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kEscape && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      // The byte goes out raw, not encoded, so neighbouring escapes can join into one UTF-8
      // character again.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      AppendUtf8(out, CodePointOf(byte));
    }
  }
  return out;
}

std::string Windows1252FromUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t codePoint = 0;
    const size_t length = DecodeUtf8(text, i, codePoint);
    const int byte = length != 0 ? ByteOf(codePoint) : -1;
    // The currency sign has a byte but is escaped all the same; otherwise a name holding it before
    // "41" would come back as "A".
    if (byte >= 0 && byte != kEscape) {
      out += static_cast<char>(byte);
      i += length;
    } else if (length == 0) {
      // Only one byte is consumed, so decoding picks up again at the next, which may start a valid
      // character.
      AppendEscaped(out, static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      for (size_t k = 0; k < length; ++k)
        AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
      i += length;
    }
  }
  return out;
}

bool CodePointsFromUtf8(std::string_view text, std::u32string& codePoints) {
  codePoints.clear();
  for (size_t i = 0; i < text.size();) {
    char32_t codePoint = 0;
    const size_t length = DecodeUtf8(text, i, codePoint);
    if (length == 0) return false;
    codePoints += codePoint;
    i += length;
  }
  return true;
}

bool Windows1252FromCodePoints(std::u32string_view codePoints, std::string& text) {
  text.clear();
  for (const char32_t codePoint : codePoints) {
    const int byte = ByteOf(codePoint);
    if (byte < 0) return false;
    text += static_cast<char>(byte);
  }
  return true;
}

ProgramArguments::ProgramArguments(int argc, const char* const* argv) {
  texts_.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i)
    texts_.push_back(NameFromSystem(argv[i] != nullptr ? argv[i] : ""));
  // Pointers are taken once all texts are in place, since moving a short string would move its
  // characters too. The closing null is what Argc subtracts.
  for (auto& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace platform
