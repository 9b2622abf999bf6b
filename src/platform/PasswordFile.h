// Password files as editors save them: UTF-8 with or without a byte-order
// mark, UTF-16 (either byte order) with one, or text in the ANSI code page.
//
// A protected file stores the digest of its password's bytes in the ANSI
// code page of the system that made it (see AnsiCodePage.h), so every line
// becomes those bytes. A line without a byte-order mark that reads both as
// UTF-8 and as code-page text gives both readings, UTF-8 first: which one
// is the password only the file's digest can tell. Each line that is not
// empty is one password; its readings follow one another in the list.
//
// Pure functions on values the caller owns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Env.h"

namespace platform {

// The passwords to try, in order; each copy wipes its texts when it goes.
class PasswordList {
 public:
  PasswordList() = default;
  ~PasswordList();
  PasswordList(const PasswordList& other) = default;
  PasswordList(PasswordList&& other) noexcept = default;
  PasswordList& operator=(PasswordList other) noexcept;

  void Add(std::string password);
  const std::vector<std::string>& Texts() const { return texts_; }
  bool Empty() const { return texts_.empty(); }

 private:
  void Wipe() noexcept;
  std::vector<std::string> texts_;
};

// The passwords of a file's contents. Raises platform::Exception naming the
// line when a line is not text in its encoding, holds a character the code
// page lacks or is longer than a password can be.
PasswordList PasswordsFromFileContents(std::string_view contents);

// Reads the password file `path` (at most kMaxPasswordFileSize bytes).
// Raises platform::Exception, with the file's name in the message, when it
// cannot be read, is too large or PasswordsFromFileContents refuses it.
// The file is opened through `env`.
PasswordList ReadPasswordFile(const std::string& path, Env& env = Env::Default());

inline constexpr size_t kMaxPasswordFileSize = 64 * 1024;

}  // namespace platform
