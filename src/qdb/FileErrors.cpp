#include "qdb/FileErrors.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/OsErrors.h"
#include "qdb/QDBErrors.h"

namespace qdb {

void RaiseFileError(int code, std::string_view text, std::string_view fileName) {
  using platform::FormatMessage;
  switch (code) {
    case kFileErrorText:
      throw EQDBFileError(FormatMessage(text, fileName));
    case kFileErrorNotFound:
      throw EQDBFileError(FormatMessage("Could not find the file %s", fileName));
    case kFileErrorNotReady:
      throw EQDBFileError("The drive you are trying to access is not ready");
    case kFileErrorNoHandles:
      throw EQDBFileError("No more file handles are available");
    case kFileErrorInUse:
      throw EQDBFileError(
          FormatMessage("The file %s seems to be in use by another program", fileName));
    case kFileErrorDiskFull:
      throw EQDBFileError("The drive is full");
    default:
      throw EQDBFileError(FormatMessage("Unidentified problem -  %s", std::to_string(code)));
  }
}

void RaiseOsFileError(int negatedError, std::string_view fileName) {
  using platform::OsErrorKind;
  switch (platform::ClassifyOsError(negatedError)) {
    case OsErrorKind::NotFound:
      RaiseFileError(kFileErrorNotFound, {}, fileName);
    case OsErrorKind::TooManyOpenFiles:
      RaiseFileError(kFileErrorNoHandles, {}, fileName);
    case OsErrorKind::AccessDenied:
      RaiseFileError(kFileErrorInUse, {}, fileName);
    case OsErrorKind::DiskFull:
      RaiseFileError(kFileErrorDiskFull, {}, fileName);
    case OsErrorKind::NotReady:
      RaiseFileError(kFileErrorNotReady, {}, fileName);
    default:
      break;
  }
  // Keep the number even where it happens to equal a code of the table.
  throw EQDBFileError(
      platform::FormatMessage("Unidentified problem -  %s", std::to_string(negatedError)));
}

}  // namespace qdb
