/*
 * Compares byte strings through a fixed case-folding table built at compile time, so the result
 * does not depend on the system's locale. Folded bytes decide first, then length, and letter case
 * last, only when asked for.
 */
#include "platform/PortableCollation.h"

#include <array>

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

}  // namespace

unsigned char PortableFoldCase(unsigned char c) noexcept {
  return kFold[c];
}

int PortableCompareKeys(std::string_view a, std::string_view b, bool caseSensitive) noexcept {
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  size_t firstCaseDifference = common;
  for (size_t i = 0; i < common; ++i) {
    if (pa[i] == pb[i]) continue;
    const unsigned char fa = kFold[pa[i]];
    const unsigned char fb = kFold[pb[i]];
    if (fa != fb) return fa < fb ? -1 : 1;
    // Only remembered for now, since a later letter or the length may still decide: "A" sorts
    // before "ab".
    if (firstCaseDifference == common) firstCaseDifference = i;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (!caseSensitive || firstCaseDifference == common) return 0;
  // The two bytes fold alike but differ, so exactly one of them is the capital.
  const bool aIsSmall = kFold[pa[firstCaseDifference]] == pa[firstCaseDifference];
  // Small letters come first: "a" against "A" gives -1.
  return aIsSmall ? -1 : 1;
}

}  // namespace platform
