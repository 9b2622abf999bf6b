#include "qdb/HeldFilePacking.h"

#include <optional>

#include "platform/Files.h"
#include "platform/writeback/ReplacementLock.h"
#include "qdb/FileErrors.h"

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
  // The one moment the file is not held: the handle is closed once the new
  // file is complete, and the new file renamed over the file at once. The
  // replacement lock keeps other programs from opening the file meanwhile.
  std::optional<platform::ReplacementLock> replacing;
  PackFile(fileName, files, key, mustBeNew, [&] {
    replacing.emplace(fileName);
    if (ReplacedMeanwhile(holder, fileName)) RaiseFileError(kFileErrorInUse, {}, fileName);
    holder.Close();
  });
}

}  // namespace qdb
