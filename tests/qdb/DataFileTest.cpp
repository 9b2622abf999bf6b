#include <gtest/gtest.h>

#include <string>

#include "QDBTestSupport.h"
#include "qdb/DataFile.h"

namespace qdbtest {
namespace {

using qdb::TDataFile;

// Bytes that differ from their neighbours, so that a read from the wrong
// place cannot pass.
std::string Pattern(size_t size, int seed = 0) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + seed) % 256);
  return bytes;
}

std::string ReadAt(TDataFile& file, int64_t at, int64_t count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  file.Seek(at, platform::SeekOrigin::Begin);
  bytes.resize(static_cast<size_t>(file.Read(bytes.data(), count)));
  return bytes;
}

class DataFile : public QDBTest {};

TEST_F(DataFile, ReadsInAnyOrderGiveTheFileBytes) {
  const std::string bytes = Pattern(400000);
  const std::string path = Path("data");
  WriteFile(path, bytes);
  TDataFile file(env_, path);
  ASSERT_EQ(file.Size(), 400000);
  // Runs that each move forward, interleaved as keys in text order visit
  // items, reads that straddle the end of what was read before, reads larger
  // than any buffer, and reads running into the end of the file.
  struct Case {
    int64_t at;
    int64_t count;
  };
  const Case cases[] = {
      {0, 4400},      {4400, 4400},  {200000, 4400},  {8800, 4400},    {204400, 4400},
      {13200, 60000}, {65530, 20},   {131000, 4000},  {0, 1},          {399990, 10},
      {399990, 100},  {100, 200000}, {300000, 32768}, {300001, 32769}, {13200, 1},
      {399999, 1},    {400000, 5},   {250000, 4400},  {4400, 4400},    {1, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " +" << c.count);
    const size_t from = std::min(static_cast<size_t>(c.at), bytes.size());
    EXPECT_EQ(ReadAt(file, c.at, c.count), bytes.substr(from, static_cast<size_t>(c.count)));
  }
}

TEST_F(DataFile, ReadsSeeWhatWasAppendedOverwrittenOrCutOff) {
  const std::string path = Path("data");
  std::string bytes = Pattern(200000);
  WriteFile(path, bytes);
  TDataFile file(env_, path);
  EXPECT_EQ(ReadAt(file, 1000, 3000), bytes.substr(1000, 3000));  // now held in memory

  const std::string appended = Pattern(5000, 3);
  file.Seek(0, platform::SeekOrigin::End);
  file.WriteBuffer(appended.data(), 5000);
  bytes += appended;
  EXPECT_EQ(ReadAt(file, 198000, 4000), bytes.substr(198000, 4000));

  const std::string overwrite = Pattern(2000, 9);
  file.Seek(1500, platform::SeekOrigin::Begin);
  file.WriteBuffer(overwrite.data(), 2000);
  bytes.replace(1500, 2000, overwrite);
  EXPECT_EQ(ReadAt(file, 1000, 3000), bytes.substr(1000, 3000));

  file.SetSize(2500);
  EXPECT_EQ(file.Size(), 2500);
  EXPECT_EQ(ReadAt(file, 1000, 3000), bytes.substr(1000, 1500));
  file.Close();
  EXPECT_EQ(ReadFile(path), bytes.substr(0, 2500));
}

TEST_F(DataFile, ASectionAfterAHeaderCountsFromItsOwnStart) {
  const std::string path = Path("data");
  WriteFile(path, "HEADER!!" + Pattern(100));
  TDataFile file(env_, path, 8);
  EXPECT_EQ(file.Size(), 100);
  EXPECT_EQ(ReadAt(file, 0, 100), Pattern(100));
  file.Seek(0, platform::SeekOrigin::End);
  file.WriteBuffer("tail", 4);
  file.SetSize(102);
  file.Close();
  EXPECT_EQ(ReadFile(path), "HEADER!!" + Pattern(100) + "ta");
}

}  // namespace
}  // namespace qdbtest
