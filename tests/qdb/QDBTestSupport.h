// Helpers shared by the database tests: a private folder per test for the
// database files and another for the working files, byte-level file access,
// and builders for literal database files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/MemoryStream.h"
#include "qdb/QDB.h"
#include "support/FaultInjectionEnv.h"

namespace qdbtest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
std::string Int32(int32_t value);
std::string Bytes(std::initializer_list<int> values);

// One index entry as the file stores it.
std::string Entry(std::string_view key, int32_t offset, int32_t storedSize, int32_t flags = 0);
// A whole unprotected file from its sections.
std::string DatabaseFile(std::string_view data, std::string_view index);
// An index section from its entries, already in stored order.
std::string IndexSection(const std::vector<std::string>& entries);

void SetText(platform::MemoryStream& stream, std::string_view text);
std::string Text(const platform::MemoryStream& stream);

// Fetches the item at `index` as text.
std::string ItemAt(qdb::TQDB& db, int32_t index);

// Every test gets a folder for its databases and one for working files
// (the temporary folder of `env_`, which the test's databases are given),
// which must be empty again after closing. Working files are named ones, as
// on a file system without unnamed files.
class QDBTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Closes `db` (opened through env_) with its `nth` write failing as on a
  // full drive and returns whether closing got that far. Closing must fail
  // exactly then, with the drive's message. The fault is cleared again either way.
  bool CloseWithFailingWrite(qdb::TQDB& db, int64_t nth);

  std::string Path(std::string_view name) const {
    return folder_ + platform::kPathDelimiter + std::string(name);
  }
  std::vector<std::string> WorkingFiles() const;
  // The names in the databases' folder, the working-file folder left out, sorted.
  std::vector<std::string> FolderNames() const;
  // Creates a database at `name` holding the given items, uncompressed.
  std::string MakeDatabase(std::string_view name,
                           const std::vector<std::pair<std::string, std::string>>& items,
                           bool compressed = false);

  std::string folder_;
  std::string tempFolder_;
  testing_support::FaultInjectionEnv env_;
};

}  // namespace qdbtest
