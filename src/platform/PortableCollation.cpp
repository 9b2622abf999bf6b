#include "platform/PortableCollation.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/KeyOrderTable.h"

namespace platform {

namespace {

constexpr std::array<unsigned char, 256> MakeFoldTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 0x20);
  for (int c = 0xC0; c <= 0xDE; ++c) {
    // 0xD7 is not a letter and stays itself; folding it would make it equal to 0xF7.
    if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 0x20);
  }
  table[0x8A] = 0x9A;  // S caron
  table[0x8C] = 0x9C;  // OE ligature
  table[0x8E] = 0x9E;  // Z caron
  table[0x9F] = 0xFF;  // Y diaeresis
  return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

// The weighted elements of a key in turn, one level's weight at a time;
// bytes without primary weights are passed over.
class ElementCursor {
 public:
  explicit ElementCursor(std::string_view key) noexcept
      : key_(reinterpret_cast<const unsigned char*>(key.data())), size_(key.size()) {
    Settle();
  }

  bool AtEnd() const noexcept { return at_ == size_; }
  const KeyOrderElement& Element() const noexcept {
    return kKeyOrderTable[key_[at_]].elements[element_];
  }
  void Next() noexcept {
    ++element_;
    Settle();
  }

 private:
  // Moves to the next element that exists, from the current one on.
  void Settle() noexcept {
    while (at_ < size_ && element_ >= kKeyOrderTable[key_[at_]].elementCount) {
      ++at_;
      element_ = 0;
    }
  }

  const unsigned char* key_;
  size_t size_;
  size_t at_ = 0;
  unsigned element_ = 0;
};

int Sign(int difference) noexcept {
  return (difference > 0) - (difference < 0);
}

// One level: the weights in turn, then the shorter run first.
template <typename Weight>
int CompareLevel(std::string_view a, std::string_view b, Weight weight) noexcept {
  ElementCursor ca(a);
  ElementCursor cb(b);
  for (; !ca.AtEnd() && !cb.AtEnd(); ca.Next(), cb.Next()) {
    const int wa = weight(ca.Element());
    const int wb = weight(cb.Element());
    if (wa != wb) return Sign(wa - wb);
  }
  return Sign(static_cast<int>(!ca.AtEnd()) - static_cast<int>(!cb.AtEnd()));
}

// The special characters in turn, each as the sort key holds it: the
// complement of the number of primary weights before it (sixteen bits), its
// weight and the weight's second byte.
class SpecialCursor {
 public:
  explicit SpecialCursor(std::string_view key) noexcept
      : key_(reinterpret_cast<const unsigned char*>(key.data())), size_(key.size()) {
    Settle();
  }

  bool AtEnd() const noexcept { return at_ == size_; }
  uint32_t Value() const noexcept {
    const KeyOrderWeights& w = kKeyOrderTable[key_[at_]];
    const uint32_t position = ~primariesBefore_ & 0xFFFFu;
    return position << 16 | uint32_t{w.special} << 8 | w.specialSecond;
  }
  void Next() noexcept {
    ++at_;
    Settle();
  }

 private:
  void Settle() noexcept {
    for (; at_ < size_; ++at_) {
      const KeyOrderWeights& w = kKeyOrderTable[key_[at_]];
      if (w.elementCount == 0 && w.special != 0) return;
      primariesBefore_ += w.elementCount;
    }
  }

  const unsigned char* key_;
  size_t size_;
  size_t at_ = 0;
  uint32_t primariesBefore_ = 0;
};

int CompareSpecials(std::string_view a, std::string_view b) noexcept {
  SpecialCursor ca(a);
  SpecialCursor cb(b);
  for (; !ca.AtEnd() && !cb.AtEnd(); ca.Next(), cb.Next()) {
    if (ca.Value() != cb.Value()) return ca.Value() < cb.Value() ? -1 : 1;
  }
  return Sign(static_cast<int>(!ca.AtEnd()) - static_cast<int>(!cb.AtEnd()));
}

}  // namespace

unsigned char PortableFoldCase(unsigned char c) noexcept {
  return kFold[c];
}

int PortableCompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept {
  if (int r = CompareLevel(a, b, [](const KeyOrderElement& e) { return int{e.primary}; })) {
    return r;
  }
  if (int r = CompareLevel(a, b, [](const KeyOrderElement& e) { return int{e.diacritic}; })) {
    return r;
  }
  const int byCase =
      caseSensitive
          ? CompareLevel(a, b, [](const KeyOrderElement& e) { return int{e.caseWithCase}; })
          : CompareLevel(a, b, [](const KeyOrderElement& e) { return int{e.caseIgnoringCase}; });
  if (byCase != 0) return byCase;
  return CompareSpecials(a, b);
}

}  // namespace platform
