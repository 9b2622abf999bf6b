// The password of a protected file: the text type, the two digests derived
// from it (the scramble key and the check value the file stores), and the
// wiping of a password text so that it does not linger in memory.
// Pure functions; safe from any thread on values the caller owns.
#pragma once

#include <string>

#include "qdb/blocks/TextDigest.h"

namespace qdb {

// A password text of up to 255 characters.
using TPassword = std::string;
inline constexpr size_t kMaxPasswordLength = 255;

// Overwrites the characters (and the spare capacity) with zeros, then empties the text.
void WipePassword(TPassword& password) noexcept;

// The scramble key: the digest of the password's characters.
TDigest PasswordKey(const TPassword& password);

// The check value a protected file stores: the digest of the key's bytes up
// to, not including, its first zero byte.
TDigest StoredDigest(const TDigest& key);

}  // namespace qdb
