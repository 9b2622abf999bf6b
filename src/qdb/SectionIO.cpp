#include "qdb/SectionIO.h"

#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"

namespace qdb {

void RaiseNotValid(std::string_view fileName) {
  RaiseFileError(kFileErrorText, kMsgNotValid, fileName);
}

bool ReadExactly(platform::OsFile& file, void* buffer, int64_t count, std::string_view fileName) {
  const int64_t got = file.Read(buffer, static_cast<size_t>(count));
  if (got < 0) RaiseOsFileError(static_cast<int>(got), fileName);
  return got == count;
}

void WriteAll(platform::OsFile& file, const void* buffer, int64_t count,
              std::string_view fileName) {
  const int64_t put = file.Write(buffer, static_cast<size_t>(count));
  if (put < 0) RaiseOsFileError(static_cast<int>(put), fileName);
  if (put != count) RaiseFileError(kFileErrorDiskFull, {}, fileName);
}

}  // namespace qdb
