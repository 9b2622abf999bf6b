#include "qdb/blocks/TextDigest.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "DigestHex.h"

namespace qdb {
namespace {

// The three sample messages of FIPS 180-1, and the digest of no bytes.
TEST(TextDigest, MatchesThePublishedSampleMessages) {
  EXPECT_EQ(Hex(TextDigest("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(TextDigest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(Hex(TextDigest(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(Hex(TextDigest("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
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
