#include "mail/DestinationPathLimit.h"

#include "platform/PathLimit.h"

namespace mail {

std::string DestinationPathProblem(const std::string& destPath) {
  if (destPath.size() <= platform::kLongestOpenablePath) return {};
  return "The path " + destPath + " is " + std::to_string(destPath.size()) +
         " characters long, longer than the " + std::to_string(platform::kLongestOpenablePath) +
         " that Torvane 3.6 can open: the mailbox is not written";
}

}  // namespace mail
