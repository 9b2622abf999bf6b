/*
 * Joins a message with the system's reason, leaving out the colon when there is none.
 */
#include "platform/OsErrors.h"

namespace platform {

std::string WithOsReason(const std::string& message, int negatedError) {
  const std::string reason = OsErrorText(negatedError);
  return reason.empty() ? message : message + ": " + reason;
}

}  // namespace platform
