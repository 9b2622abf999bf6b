// The digest against an independent implementation, OpenSSL's SHA-1. Built
// where OpenSSL is at hand (not in the Windows build: Debian ships no OpenSSL
// for MinGW); the published sample messages are checked on every build.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "DigestHex.h"
#include "qdb/blocks/TextDigest.h"

namespace qdb {
namespace {

TDigest OpenSslDigest(const std::string& text) {
  unsigned char out[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
  return TDigest(out);
}

// Every length from 0 to 300 crosses each padding boundary (55/56, 63/64,
// 119/120 ...) several times, with bytes of every value including zero.
TEST(TextDigest, AgreesWithOpenSslForEveryLengthUpTo300) {
  std::mt19937 random(20240531);
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>(random() & 0xFF);
    EXPECT_EQ(Hex(TextDigest(text)), Hex(OpenSslDigest(text))) << "length " << length;
  }
}

}  // namespace
}  // namespace qdb
