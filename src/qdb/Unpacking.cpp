#include "qdb/Unpacking.h"

#include "qdb/FileErrors.h"
#include "qdb/FileLayout.h"
#include "qdb/QDBFormat.h"
#include "qdb/SectionIO.h"

namespace qdb {

TUnpackResult UnpackFile(platform::OsFile& database, const std::string& fileName,
                         const TPasswordCheck& check, TWorkingFiles& files, bool dataInPlace) {
  const int64_t fileSize = database.Size();
  if (fileSize < 0) RaiseOsFileError(static_cast<int>(fileSize), fileName);
  const TFileLayout layout = ReadFileLayout(database, fileSize, fileName);
  TUnpackResult result;
  result.Protected = layout.Protected;
  result.DataSize = layout.DataSize;
  result.IndexSize = layout.IndexSize;
  result.DataOffset = layout.DataOffset;
  TDigest key;
  if (layout.Protected) {
    uint8_t stored[kDigestSize];
    if (database.Seek(layout.DigestOffset, platform::SeekOrigin::Begin) != layout.DigestOffset ||
        !ReadExactly(database, stored, kDigestSize, fileName)) {
      RaiseNotValid(fileName);
    }
    key = check(TDigest(stored));
  }
  const TDigest* scramble = result.Protected ? &key : nullptr;

  platform::OsFile data;
  platform::OsFile index;
  CreateWorkingFiles(files, data, index);
  try {
    result.DataInPlace = dataInPlace && !result.Protected;
    if (!result.DataInPlace) {
      if (database.Seek(layout.DataOffset, platform::SeekOrigin::Begin) != layout.DataOffset) {
        RaiseNotValid(fileName);
      }
      TransferSection(database, data, result.DataSize, scramble, fileName);
    }
    data.Close();
    if (database.Seek(layout.IndexOffset, platform::SeekOrigin::Begin) != layout.IndexOffset) {
      RaiseNotValid(fileName);
    }
    TransferSection(database, index, result.IndexSize, scramble, fileName);
    index.Close();
  } catch (...) {
    data.Close();
    index.Close();
    DeleteWorkingFiles(files);
    throw;
  }
  return result;
}

}  // namespace qdb
