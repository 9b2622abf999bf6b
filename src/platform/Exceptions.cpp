/*
 * Completes the message text of each exception by filling one placeholder; the file errors also
 * pass it through `WithOsReason` with the error number before handing it to `EFileError`.
 */
#include "platform/Exceptions.h"

#include "platform/OsErrors.h"

namespace platform {

namespace {

std::string ReplaceFirst(std::string_view pattern, std::string_view token, std::string_view value) {
  std::string result(pattern);
  const auto at = result.find(token);
  // A pattern without the token comes back unchanged and the value is dropped. The inserted value
  // is not searched again, so a path that itself contains "%s" stays as it is: "Cannot open file
  // %s" with "a%s" gives "Cannot open file a%s".
  if (at != std::string::npos) result.replace(at, token.size(), value);
  return result;
}

}  // namespace

std::string FormatMessage(std::string_view pattern, std::string_view value) {
  return ReplaceFirst(pattern, "%s", value);
}

std::string FormatMessage(std::string_view pattern, int64_t value) {
  return ReplaceFirst(pattern, "%d", std::to_string(value));
}

EFOpenError::EFOpenError(const std::string& path, int osError)
    : EFileError(WithOsReason(FormatMessage("Cannot open file %s", path), osError), path, osError) {
}

EFCreateError::EFCreateError(const std::string& path, int osError)
    : EFileError(WithOsReason(FormatMessage("Cannot create file %s", path), osError), path,
                 osError) {}

EIniFileError::EIniFileError(const std::string& path, int osError)
    : EFileError(WithOsReason(FormatMessage("Unable to write to %s", path), osError), path,
                 osError) {}

EStringListError::EStringListError(int64_t index)
    : Exception(FormatMessage("List index out of bounds (%d)", index)) {}

}  // namespace platform
