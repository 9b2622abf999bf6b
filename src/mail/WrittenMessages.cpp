#include "mail/WrittenMessages.h"

#include <algorithm>
#include <thread>
#include <unordered_map>

#include "platform/Exceptions.h"
#include "qdb/QDB.h"

namespace mail {

namespace {

[[noreturn]] void Differs(const std::string& destPath, const std::string& what) {
  throw platform::Exception(
      platform::FormatMessage("The mailbox written for %s was read back and ", destPath) + what +
      "; the mailbox is kept as it was before this run");
}

}  // namespace

void WrittenMessages::Check(platform::Env& env, const std::string& newFile,
                            const std::string& destPath, const qdb::TPassword& password,
                            int32_t items) const {
  qdb::TQDB reader(env);
  reader.SetCacheSize(0);
  reader.SetReadOnly(true);
  // Its writer holds the new file locked until it is in place.
  reader.SetUnlockedRead(true);
  reader.SetAddsDefaultExtension(false);
  reader.OnDemandPassword = [&password](qdb::TQDB&, qdb::TPassword& answer) { answer = password; };
  reader.SetFileName(newFile);
  struct Closing {
    qdb::TQDB& reader;
    ~Closing() {
      try {
        reader.SetFileName("");
      } catch (...) {
        // Read-only: nothing is written back.
      }
    }
  } closing{reader};
  if (reader.Count() != items) {
    Differs(destPath, "holds " + std::to_string(reader.Count()) + " messages instead of " +
                          std::to_string(items));
  }
  // Each item of the file is looked for among the written keys, not each
  // written key in the file's index: a lookup in a table of this run's keys
  // costs less than one in the index's collation.
  std::unordered_map<std::string_view, size_t> writtenAt;
  writtenAt.reserve(written_.size());
  for (size_t i = 0; i < written_.size(); ++i) writtenAt.emplace(written_[i].first, i);
  std::vector<int32_t> toRead;
  std::vector<size_t> writtenOf(static_cast<size_t>(reader.Count()), written_.size());
  std::vector<bool> found(written_.size(), false);
  for (int32_t i = 0; i < reader.Count(); ++i) {
    const auto at = writtenAt.find(reader.KeyAt(i));
    if (at == writtenAt.end()) continue;  // kept from before this run
    toRead.push_back(i);
    writtenOf[static_cast<size_t>(i)] = at->second;
    found[at->second] = true;
  }
  for (size_t i = 0; i < written_.size(); ++i) {
    if (!found[i]) {
      Differs(destPath, "lacks the message written under the key \"" + written_[i].first + "\"");
    }
  }
  // Read in the order the file stores them, in large reads, on a few
  // threads: the check is as much hashing as reading.
  const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  reader.ReadItemsInStoredOrder(
      std::move(toRead),
      [&](int32_t index, std::string_view bytes) {
        const auto& [key, hash] = written_[writtenOf[static_cast<size_t>(index)]];
        if (!(platform::HashContent(bytes) == hash)) {
          Differs(destPath, "the message written under the key \"" + key + "\" differs from it");
        }
      },
      threads);
}

}  // namespace mail
