// The weights behind the Windows key order for English (United States), one
// entry for each Windows-1252 byte, as the system's sort keys show them.
//
// A key sorts by four levels, each deciding only where all before it tie:
//   1. the primary weights of its letters, digits and symbols (an accented
//      letter weighs as its base letter, a ligature or sharp s as two letters);
//   2. their diacritic weights;
//   3. their case weights (with case ignored, the case flags are masked out,
//      but the weight of a superscript or ordinal still counts);
//   4. the special characters (hyphen, apostrophe, control characters), each
//      by the number of primary weights before it, then by its own weight.
// Within a level the weights are compared in turn and a shorter run of
// weights sorts first. The soft hyphen weighs nothing at any level.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

struct KeyOrderElement {
  uint16_t primary;
  uint8_t diacritic;
  uint8_t caseWithCase;
  uint8_t caseIgnoringCase;
};

struct KeyOrderWeights {
  // 0: no primary weight; then the byte is special when `special` is not 0,
  // otherwise it weighs nothing.
  uint8_t elementCount;
  uint8_t special;
  uint8_t specialSecond;
  KeyOrderElement elements[3];
};

extern const std::array<KeyOrderWeights, 256> kKeyOrderTable;

}  // namespace platform
