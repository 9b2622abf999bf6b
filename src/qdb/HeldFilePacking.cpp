#include "qdb/HeldFilePacking.h"

#include "platform/FileReplacement.h"
#include "platform/Files.h"
#include "platform/FolderText.h"
#include "qdb/FileErrors.h"
#include "qdb/QDBErrors.h"

namespace qdb {

namespace {

// Another file stands at the name instead of the one held. A name left
// without any file simply gets the file written back.
bool ReplacedMeanwhile(const platform::OsFile& holder, const std::string& fileName) {
  return holder.IsOpen() && platform::FileExists(fileName) && !holder.IsFileAt(fileName);
}

}  // namespace

void PackHeldFile(const std::string& fileName, const TWorkingFiles& files, const TDigest* key,
                  platform::OsFile& holder, bool mustBeNew) {
  // The holder's lock keeps cooperating writers out, but where a holder must
  // let go before its replace (Windows), another one may have replaced the
  // file meanwhile: writing back now would drop that one's items.
  if (ReplacedMeanwhile(holder, fileName)) RaiseFileError(kFileErrorInUse, {}, fileName);
  if constexpr (platform::kOpenFilesCanBeReplaced) {
    PackFile(fileName, files, key, mustBeNew);
    return;
  }
  std::string sibling;
  {
    platform::OsFile reserved;
    const int error = platform::CreateSiblingFile(fileName, reserved, sibling);
    if (error != 0) RaiseOsFileError(error, fileName);
  }
  try {
    PackFile(sibling, files, key);
  } catch (const EQDBFileError& e) {
    platform::DeleteFile(sibling);
    // The sibling is this routine's own affair: the messages name the file.
    throw EQDBFileError(platform::ReplaceAll(e.Message(), sibling, fileName));
  } catch (...) {
    platform::DeleteFile(sibling);
    throw;
  }
  // The one moment the file is not held: the handle is closed and the
  // sibling renamed over the file at once.
  if (ReplacedMeanwhile(holder, fileName)) {
    platform::DeleteFile(sibling);
    RaiseFileError(kFileErrorInUse, {}, fileName);
  }
  holder.Close();
  const bool renamed = mustBeNew ? platform::RenameFileIfAbsent(sibling, fileName)
                                 : platform::RenameFile(sibling, fileName);
  if (!renamed) {
    platform::DeleteFile(sibling);
    RaiseFileError(kFileErrorInUse, {}, fileName);
  }
}

}  // namespace qdb
