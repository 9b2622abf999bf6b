#include "qdb/blocks/TextDigest.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>
#include <new>
#include <random>
#include <string>

namespace qdb {
namespace {

std::string Hex(const TDigest& d) {
  std::string out;
  char two[3];
  for (std::size_t i = 0; i < d.size(); ++i) {
    std::snprintf(two, sizeof(two), "%02x", d[i]);
    out += two;
  }
  return out;
}

TDigest OpenSslDigest(const std::string& text) {
  unsigned char out[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
  return TDigest(out);
}

// The three sample messages of FIPS 180-1, and the digest of no bytes.
TEST(TextDigest, MatchesThePublishedSampleMessages) {
  EXPECT_EQ(Hex(TextDigest("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(TextDigest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(Hex(TextDigest(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(Hex(TextDigest("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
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

TEST(TDigest, ComparesAllBytesAndClearsToZero) {
  TDigest a = TextDigest("secret");
  TDigest b = a;
  EXPECT_TRUE(a == b);
  for (std::size_t i = 0; i < kDigestSize; ++i) {
    TDigest c = a;
    c.data()[i] ^= 0x01;
    EXPECT_FALSE(a == c) << "byte " << i;
  }
  b.Clear();
  EXPECT_TRUE(b == TDigest());
  EXPECT_EQ(Hex(b), std::string(40, '0'));
}

// The holder's own storage is all zero once the holder is gone, so a key
// leaves nothing behind in memory that is later reused.
TEST(TDigest, WipesItsBytesWhenDestroyed) {
  alignas(TDigest) unsigned char storage[sizeof(TDigest)];
  auto* digest = new (storage) TDigest(TextDigest("secret"));
  ASSERT_FALSE(*digest == TDigest());
  digest->~TDigest();
  for (unsigned char b : storage) EXPECT_EQ(b, 0);
}

}  // namespace
}  // namespace qdb
