#include "mail/ConvertedFiles.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/ControlCharacters.h"
#include "platform/Files.h"
#include "platform/OsFile.h"
#include "qdb/blocks/TextDigest.h"

namespace mail {

namespace {

// A record far longer than any destination's files need is no record of
// ours; a file far longer than any settings or address book is not read to
// be compared, and counts as one the program did not write.
constexpr size_t kMaxRecordBytes = 16 * 1024 * 1024;
constexpr size_t kMaxComparedBytes = 256 * 1024 * 1024;

// The whole of a regular file of at most `limit` bytes; nothing when it
// cannot be read or is longer.
std::optional<std::string> ReadUpTo(const std::string& path, size_t limit, platform::Env& env) {
  platform::OsFile file;
  int64_t size = 0;
  if (env.OpenRegular(file, path, size) != 0 || size < 0 || static_cast<uint64_t>(size) > limit) {
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(size), '\0');
  const int64_t got = file.Read(text.data(), text.size());
  if (got < 0) return std::nullopt;
  text.resize(static_cast<size_t>(got));
  return text;
}

std::string DigestOf(std::string_view contents) {
  return qdb::HexDigest(qdb::TextDigest(contents));
}

// A path the record can hold on one line.
bool FitsOnALine(std::string_view path) {
  return !path.empty() && path.find_first_of("\r\n") == std::string_view::npos;
}

std::string UnrecordedKeptText(const std::string& path) {
  return platform::EscapedControlCharacters(path) +
         " was not written by an earlier run and differs from the converted file; kept";
}

}  // namespace

ConvertedFiles::ConvertedFiles(std::string destFolder, bool overwriteChanged, platform::Env& env)
    : destFolder_(std::move(destFolder)), overwriteChanged_(overwriteChanged), env_(env) {
  recordWasThere_ = platform::FileExists(destFolder_ + kConvertedFilesName);
  const std::optional<std::string> text =
      ReadUpTo(destFolder_ + kConvertedFilesName, kMaxRecordBytes, env_);
  // One that stands but cannot be read is left as it is: replaced, it would
  // lose what it says of the files this run does not write.
  recordUnreadable_ = recordWasThere_ && !text;
  if (!text) return;
  size_t at = 0;
  while (at < text->size()) {
    size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view path = line.substr(tab + 1);
    if (!FitsOnALine(path)) continue;
    std::vector<std::string> digests;
    std::string_view list = line.substr(0, tab);
    bool valid = true;
    while (valid && !list.empty()) {
      const size_t space = std::min(list.find(' '), list.size());
      valid = qdb::IsHexDigest(list.substr(0, space));
      if (valid) digests.emplace_back(list.substr(0, space));
      list.remove_prefix(std::min(space + 1, list.size()));
    }
    if (valid && !digests.empty()) digests_[std::string(path)] = std::move(digests);
  }
}

int ConvertedFiles::Put(const std::string& path, std::string_view contents, Unrecorded unrecorded,
                        const std::function<int()>& write) {
  const std::string name = path.compare(0, destFolder_.size(), destFolder_) == 0
                               ? path.substr(destFolder_.size())
                               : std::string();
  const bool canRecord = FitsOnALine(name);
  const auto recorded = canRecord ? digests_.find(name) : digests_.end();
  const bool isRecorded = recorded != digests_.end();
  const std::string digest = DigestOf(contents);

  if (platform::FileExists(path)) {
    const std::optional<std::string> current = ReadUpTo(path, kMaxComparedBytes, env_);
    if (current && *current == contents) {
      // Nothing new; a file that already holds it is as good as written.
      if (canRecord && !(isRecorded && recorded->second == std::vector<std::string>{digest})) {
        digests_[name] = {digest};
        dirty_ = true;
      }
      return 0;
    }
    const bool ours = current && isRecorded &&
                      std::find(recorded->second.begin(), recorded->second.end(),
                                DigestOf(*current)) != recorded->second.end();
    if (!ours && !overwriteChanged_ && (isRecorded || unrecorded == Unrecorded::Keep)) {
      kept_.push_back(isRecorded ? platform::EscapedControlCharacters(path) +
                                       " changed since it was converted; kept"
                                 : UnrecordedKeptText(path));
      return 0;
    }
  } else if (isRecorded && !overwriteChanged_) {
    kept_.push_back(platform::EscapedControlCharacters(path) +
                    " was deleted since it was converted; not written again");
    return 0;
  }

  if (canRecord) {
    // Named before it is written, with what the file holds now as ours too.
    std::vector<std::string>& digests = digests_[name];
    if (std::find(digests.begin(), digests.end(), digest) == digests.end()) {
      digests.push_back(digest);
      dirty_ = true;
      Save();
    }
  }
  const int error = write();
  if (canRecord) {
    std::vector<std::string>& digests = digests_[name];
    if (error == 0) {
      digests = {digest};
    } else {
      digests.erase(std::remove(digests.begin(), digests.end(), digest), digests.end());
      if (digests.empty()) digests_.erase(name);
    }
    dirty_ = true;
  }
  return error;
}

int ConvertedFiles::PutCopy(const std::string& from, const std::string& to) {
  const auto copy = [&] { return platform::CopyFileReplacing(from, to, env_); };
  const std::optional<std::string> contents = ReadUpTo(from, kMaxComparedBytes, env_);
  if (contents) return Put(to, *contents, Unrecorded::Keep, copy);
  // Not to be compared, and never recorded: a file under its name is kept
  // as one the program did not write.
  if (!overwriteChanged_ && platform::FileExists(to) && platform::FileExists(from)) {
    kept_.push_back(UnrecordedKeptText(to));
    return 0;
  }
  return copy();
}

bool ConvertedFiles::Save() {
  if (!dirty_ || recordUnreadable_) return true;
  const std::string path = destFolder_ + kConvertedFilesName;
  if (digests_.empty() && !recordWasThere_) {
    // Every write failed: the record this run began is taken back.
    if (platform::FileExists(path)) platform::DeleteFile(path);
    dirty_ = false;
    return true;
  }
  std::string text;
  for (const auto& [name, digests] : digests_) {
    for (size_t i = 0; i < digests.size(); ++i) {
      if (i > 0) text += ' ';
      text += digests[i];
    }
    text += '\t';
    text += name;
    text += "\r\n";
  }
  if (platform::WriteFileAtomically(path, text, env_) != 0) return false;
  dirty_ = false;
  return true;
}

}  // namespace mail
