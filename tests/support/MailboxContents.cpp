#include "support/MailboxContents.h"

#include <cctype>

namespace testing_support {

std::string MaskBoundaries(std::string_view payload) {
  constexpr std::string_view kBoundary = "!TR36_xMailBoundary";
  std::string masked;
  size_t at = 0;
  for (size_t found; (found = payload.find(kBoundary, at)) != std::string_view::npos;) {
    masked.append(payload.substr(at, found - at)).append(kBoundary).append("#");
    at = found + kBoundary.size();
    while (at < payload.size() &&
           (std::isdigit(static_cast<unsigned char>(payload[at])) != 0 || payload[at] == '_')) {
      ++at;
    }
  }
  masked.append(payload.substr(at));
  return masked;
}

}  // namespace testing_support
