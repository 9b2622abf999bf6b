#include "QDBTestSupport.h"

#include "platform/writeback/WorkingFile.h"

#include <algorithm>
#include <random>

#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "platform/OsFile.h"
#include "qdb/QDBErrors.h"

namespace qdbtest {

namespace {

// Deletes the files below a folder, depth first. A link to a folder is deleted as an entry and not
// followed, which keeps the recursion inside the tree.
void RemoveTree(const std::string& folder) {
  for (const auto& entry : platform::ListFolder(folder)) {
    const std::string path = folder + platform::kPathDelimiter + entry.name;
    if (entry.kind == platform::EntryKind::Folder && !entry.isLink) {
      RemoveTree(path);
    } else {
      platform::DeleteFile(path);
    }
  }
  // The platform layer has no folder removal; an empty folder under build is harmless.
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::string contents;
  EXPECT_TRUE(platform::ReadWholeFile(path, contents)) << path;
  return contents;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // A failed ASSERT returns from this function only; the calling test runs on.
  ASSERT_EQ(platform::WriteFileAtomically(path, bytes), 0) << path;
}

std::string Int32(int32_t value) {
  // Lowest byte first: 258 becomes 02 01 00 00, and -1 becomes four FF bytes.
  const auto v = static_cast<uint32_t>(value);
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

std::string Entry(std::string_view key, int32_t offset, int32_t storedSize, int32_t flags) {
  // The key ends with a zero byte and three integers follow, so an entry takes the key's length
  // plus 13 bytes.
  return std::string(key) + '\0' + Int32(offset) + Int32(storedSize) + Int32(flags);
}

std::string IndexSection(const std::vector<std::string>& entries) {
  std::string index = Int32(static_cast<int32_t>(entries.size()));
  for (const auto& e : entries) index += e;
  return index;
}

std::string DatabaseFile(std::string_view data, std::string_view index) {
  // The explicit length 4 keeps the zero byte in each marker, which a plain literal would lose.
  // Each length field counts its section's bytes without the marker or itself.
  return std::string("QDB\0", 4) + Int32(static_cast<int32_t>(data.size())) + std::string(data) +
         std::string("QIX\0", 4) + Int32(static_cast<int32_t>(index.size())) + std::string(index);
}

void SetText(platform::MemoryStream& stream, std::string_view text) {
  stream.Clear();
  stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // Back to the first byte, since writing left the position behind the text.
  stream.SetPosition(0);
}

std::string Text(const platform::MemoryStream& stream) {
  return std::string(stream.View());
}

std::string ItemAt(qdb::TQDB& db, int32_t index) {
  db.SetItemIndex(index);
  platform::MemoryStream stream;
  db.GetItem(stream);
  return Text(stream);
}

bool QDBTest::CloseWithFailingWrite(qdb::TQDB& db, int64_t nth) {
  const int diskFull = platform::OsErrorOf(platform::OsErrorKind::DiskFull);
  env_.FailWrite(nth, diskFull);
  bool failed = false;
  try {
    db.SetFileName("");
  } catch (const qdb::EQDBError& e) {
    failed = true;
    // The message names the file being written, whichever of the database's it is.
    const std::string message = e.what();
    const std::string reason = " is full: " + platform::OsErrorText(diskFull);
    EXPECT_EQ(message.rfind("The drive holding ", 0), 0u) << message;
    EXPECT_TRUE(message.size() > reason.size() &&
                message.compare(message.size() - reason.size(), reason.size(), reason) == 0)
        << message;
  }
  const bool fired = env_.FaultFired();
  env_.FailWrite(0, 0);
  EXPECT_EQ(failed, fired);
  return fired;
}

void QDBTest::SetUp() {
  static std::mt19937 random{std::random_device{}()};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Absolute in the platform's own form, as the database reports its file names.
  const std::string base =
      platform::ExpandFileName(VI36_BINARY_DIR) + platform::kPathDelimiter + "qdb-tests";
  platform::CreateFolder(base);
  std::string leaf = std::string(info->test_suite_name()) + "." + info->name() + "." +
                     std::to_string(random() % 100000);
  for (auto& c : leaf) {
    if (c == '/') c = '_';
  }
  folder_ = base + platform::kPathDelimiter + leaf;
  RemoveTree(folder_);
  platform::CreateFolder(folder_);
  tempFolder_ = folder_ + platform::kPathDelimiter + "temp";
  platform::CreateFolder(tempFolder_);
  env_.SetTempDirectory(tempFolder_);
  // Named working files, so that the tests can see them come and go; the
  // unnamed ones, which no folder shows, have tests of their own.
  env_.SetNamedWorkingFilesOnly(true);
}

void QDBTest::TearDown() {
  RemoveTree(folder_);
}

std::vector<std::string> QDBTest::FolderNames() const {
  std::vector<std::string> names;
  for (const auto& entry : platform::ListFolder(folder_)) {
    if (entry.name != "temp") names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> QDBTest::WorkingFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : platform::ListFolder(tempFolder_)) names.push_back(entry.name);
  return names;
}

std::string QDBTest::MakeDatabase(std::string_view name,
                                  const std::vector<std::pair<std::string, std::string>>& items,
                                  bool compressed) {
  const std::string path = Path(name);
  qdb::TQDB db(env_);
  db.SetCompression(compressed);
  db.SetFileName(path);
  platform::MemoryStream stream;
  for (const auto& [key, value] : items) {
    SetText(stream, value);
    db.AddItem(stream, key);
  }
  db.SetFileName("");
  return path;
}

}  // namespace qdbtest
