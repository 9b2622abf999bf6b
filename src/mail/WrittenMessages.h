// The messages a conversion wrote into a mailbox, kept as hashes, and the
// check of the new mailbox file against them before it replaces the old one
// (qdb::TQDB::BeforePutInPlace): what the disk gives back must be what was
// written.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ContentHash.h"
#include "qdb/Password.h"

namespace platform {
class Env;
}

namespace mail {

class WrittenMessages {
 public:
  // Keeps the hash of `payload`, written under `key`.
  void Add(std::string key, std::string_view payload) {
    Add(std::move(key), platform::HashContent(payload));
  }
  // The same with the payload's hash, made beforehand.
  void Add(std::string key, const platform::ContentHash& hash) {
    written_.emplace_back(std::move(key), hash);
  }
  size_t Count() const { return written_.size(); }

  // Reads `newFile` (protected with `password` when it is not empty) and
  // raises platform::Exception, naming `destPath`, unless it holds `items`
  // ordinary items and every kept message under its key as written.
  // The file is opened through `env`.
  void Check(platform::Env& env, const std::string& newFile, const std::string& destPath,
             const qdb::TPassword& password, int32_t items) const;

 private:
  std::vector<std::pair<std::string, platform::ContentHash>> written_;
};

}  // namespace mail
