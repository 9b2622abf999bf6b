// A digest as the lower-case hexadecimal text digests are published in, so
// that test failures show readable values. Header-only, for the digest tests.
#pragma once

#include <cstdio>
#include <string>

#include "qdb/blocks/TextDigest.h"

namespace qdb {

inline std::string Hex(const TDigest& d) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < d.size(); ++i) {
    std::snprintf(two, sizeof(two), "%02x", d[i]);
    out += two;
  }
  return out;
}

}  // namespace qdb
