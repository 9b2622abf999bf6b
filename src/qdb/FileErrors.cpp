#include "qdb/FileErrors.h"

#include <string>

#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/OsErrors.h"
#include "qdb/QDBErrors.h"

namespace qdb {

namespace {

std::string FileErrorMessage(int code, std::string_view text, std::string_view fileName) {
  using platform::FormatMessage;
  switch (code) {
    case kFileErrorText:
      return FormatMessage(text, fileName);
    case kFileErrorNotFound:
      return FormatMessage("Could not find the file %s", fileName);
    case kFileErrorNotReady:
      return "The drive you are trying to access is not ready";
    case kFileErrorNoHandles:
      return "No more file handles are available";
    case kFileErrorInUse:
      return FormatMessage("The file %s seems to be in use by another program", fileName);
    case kFileErrorAccessDenied:
      return FormatMessage("Access to the file %s was denied", fileName);
    case kFileErrorDanglingLink:
      return FormatMessage("The file %s is a link to a file that does not exist", fileName);
    case kFileErrorDiskFull:
      // The file tells which drive, the temporary folder's among them.
      return FormatMessage("The drive holding %s is full", fileName);
    default:
      return FormatMessage("Unidentified problem -  %s", std::to_string(code));
  }
}

int CodeOf(int negatedError) {
  using platform::OsErrorKind;
  switch (platform::ClassifyOsError(negatedError)) {
    case OsErrorKind::NotFound:
      return kFileErrorNotFound;
    case OsErrorKind::TooManyOpenFiles:
      return kFileErrorNoHandles;
    case OsErrorKind::AccessDenied:
      return platform::IsHeldByAnother(negatedError) ? kFileErrorInUse : kFileErrorAccessDenied;
    case OsErrorKind::DiskFull:
      return kFileErrorDiskFull;
    case OsErrorKind::NotReady:
      return kFileErrorNotReady;
    default:
      // Keep the number even where it happens to equal a code of the table.
      return 0;
  }
}

}  // namespace

void RaiseFileError(int code, std::string_view text, std::string_view fileName) {
  throw EQDBFileError(FileErrorMessage(code, text, fileName));
}

void RaiseOsFileError(int negatedError, std::string_view fileName) {
  int code = CodeOf(negatedError);
  // Not found, though the name is there: a link to nothing.
  if (code == kFileErrorNotFound && platform::IsDanglingLink(std::string(fileName))) {
    code = kFileErrorDanglingLink;
  }
  const std::string message = code != 0
                                  ? FileErrorMessage(code, {}, fileName)
                                  : platform::FormatMessage("The file %s cannot be used", fileName);
  throw EQDBFileError(platform::WithOsReason(message, negatedError));
}

}  // namespace qdb
