// The count text of the progress window and the command line's progress
// line: "3 of 120 messages" once the third message of 120 is converted.
// Pure functions.
#pragma once

#include <string>

namespace mail {

// What follows the number of messages done: " of 120 messages".
std::string OfMessagesText(int messageCount);

// "3 of 120 messages".
std::string MessageCountText(int messagesDone, int messageCount);

}  // namespace mail
