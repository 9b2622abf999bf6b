// SHA-1 in one pass over the text, with the message schedule computed in a
// 16-word ring. Every intermediate that saw the text is wiped before return.
#include "qdb/blocks/TextDigest.h"

#include <cstring>

#include "platform/SecureWipe.h"

namespace qdb {

namespace {

// n must lie between 1 and 31, because n = 0 would shift right by 32, which is undefined for a
// 32-bit value. The rounds use 1, 5 and 30.
constexpr std::uint32_t Rotl(std::uint32_t x, int n) noexcept {
  return (x << n) | (x >> (32 - n));
}

// The chaining values and schedule ring of one digest. Blocks must be passed in text order, since
// each starts from the h the previous one left. The destructor wipes both arrays, so h has to be
// copied out while the state is still in scope.
struct Sha1State {
  std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::uint32_t w[16] = {};

  ~Sha1State() { platform::SecureWipe(this, sizeof(*this)); }

  void Block(const std::uint8_t* p) noexcept {
    for (int i = 0; i < 16; ++i) {
      w[i] = (std::uint32_t{p[4 * i]} << 24) | (std::uint32_t{p[4 * i + 1]} << 16) |
             (std::uint32_t{p[4 * i + 2]} << 8) | std::uint32_t{p[4 * i + 3]};
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
      if (t >= 16) {
        // Words t-3, t-8, t-14 and t-16 are addressed modulo 16. At t = 16 they are slots 13, 8, 2
        // and 0, and slot 0 may be overwritten because no later round reads word 0.
        w[t & 15] = Rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
      }
      std::uint32_t f, k;
      if (t < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999u;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1u;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDCu;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6u;
      }
      const std::uint32_t temp = Rotl(a, 5) + f + e + k + w[t & 15];
      e = d;
      d = c;
      c = Rotl(b, 30);
      b = a;
      a = temp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
};

}  // namespace

TDigest::TDigest(const std::array<std::uint8_t, kDigestSize>& bytes) noexcept : bytes_(bytes) {}

TDigest::TDigest(const void* bytes) noexcept {
  std::memcpy(bytes_.data(), bytes, kDigestSize);
}

TDigest::~TDigest() {
  Clear();
}

void TDigest::Clear() noexcept {
  platform::SecureWipe(bytes_.data(), bytes_.size());
}

bool operator==(const TDigest& a, const TDigest& b) noexcept {
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < kDigestSize; ++i) difference |= a.bytes_[i] ^ b.bytes_[i];
  return difference == 0;
}

TDigest TextDigest(std::string_view text) noexcept {
  Sha1State state;
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t left = text.size();
  while (left >= 64) {
    state.Block(p);
    p += 64;
    left -= 64;
  }

  // The tail, the 0x80 marker and the bit length fill one or two last blocks.
  std::uint8_t last[128] = {};
  std::memcpy(last, p, left);
  last[left] = 0x80;
  // The marker and the 8-byte length need 9 bytes after the tail: with 55 bytes left they end at
  // 64 and fit one block, with 56 they reach 65 and need a second.
  const std::size_t tailSize = left + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8u;
  // The bit count goes last, highest byte first: a 3-byte text has 24 bits, so last[63] becomes 24
  // and the seven bytes before it are zero.
  for (int i = 0; i < 8; ++i) last[tailSize - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  state.Block(last);
  if (tailSize == 128) state.Block(last + 64);
  platform::SecureWipe(last, sizeof(last));

  TDigest digest;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) {
      digest.data()[4 * i + j] = static_cast<std::uint8_t>(state.h[i] >> (24 - 8 * j));
    }
  }
  return digest;
}

std::string HexDigest(const TDigest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < kDigestSize; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

bool IsHexDigest(std::string_view text) noexcept {
  if (text.size() != 2 * kDigestSize) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace qdb
