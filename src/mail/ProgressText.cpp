#include "mail/ProgressText.h"

namespace mail {

std::string OfMessagesText(int messageCount) {
  return " of " + std::to_string(messageCount) + " messages";
}

std::string MessageCountText(int messagesDone, int messageCount) {
  return std::to_string(messagesDone) + OfMessagesText(messageCount);
}

}  // namespace mail
