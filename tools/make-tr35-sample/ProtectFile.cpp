/*
 * Turns a plain database file into a password-protected one by taking it apart, scrambling its two
 * sections and joining the pieces behind a new header. The work is done on strings in memory and
 * the file is replaced in the last step, so an exception before that leaves it as it was.
 */
#include "ProtectFile.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/Files.h"
#include "qdb/Password.h"
#include "qdb/blocks/Scrambler.h"

namespace sample {

namespace {

constexpr size_t kSegment = 524288;

int32_t ReadInt(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("not a database file");
  int32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// Scrambles in place, one segment per call with the same key: 1000000 bytes go as 524288 and then
// 475712. An empty section is left alone.
void ScrambleSection(std::string& section, const qdb::TDigest& key) {
  for (size_t start = 0; start < section.size(); start += kSegment) {
    const size_t length = std::min(kSegment, section.size() - start);
    qdb::ScrambleBuffer(section.data() + start, static_cast<std::ptrdiff_t>(length), key);
  }
}

}  // namespace

void ProtectFile(const std::string& path, const std::string& password) {
  std::string file;
  if (!platform::ReadWholeFile(path, file)) throw std::runtime_error("cannot read " + path);
  if (file.compare(0, 4, std::string("QDB\0", 4)) != 0)
    throw std::runtime_error("not a database file");
  const int32_t dataLength = ReadInt(file, 4);
  const size_t indexAt = 8 + static_cast<size_t>(dataLength);
  const int32_t indexLength = ReadInt(file, indexAt + 4);
  if (dataLength < 0 || indexLength < 0 ||
      indexAt + 8 + static_cast<size_t>(indexLength) > file.size()) {
    throw std::runtime_error("not a database file");
  }
  std::string data = file.substr(8, static_cast<size_t>(dataLength));
  std::string index = file.substr(indexAt + 8, static_cast<size_t>(indexLength));

  // Wiping changes the string, so it is done on a copy of the const parameter, once the key has
  // been derived.
  qdb::TPassword text = password;
  const qdb::TDigest key = qdb::PasswordKey(text);
  qdb::WipePassword(text);
  const qdb::TDigest stored = qdb::StoredDigest(key);
  ScrambleSection(data, key);
  ScrambleSection(index, key);

  std::string result("QDB\0QPW\0", 8);
  result.append(stored.view());
  // Scrambling keeps the section sizes, so both length fields can be copied unchanged; they stay
  // unscrambled, as does the index marker.
  result.append(file, 4, 4);  // data length
  result += data;
  result.append(file, indexAt, 8);  // index marker and length
  result += index;
  if (platform::WriteFileAtomically(path, result) != 0)
    throw std::runtime_error("cannot write " + path);
}

}  // namespace sample
