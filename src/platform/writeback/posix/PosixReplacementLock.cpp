// A held file can be renamed over here: its own lock covers the replace.
#include "platform/writeback/ReplacementLock.h"

namespace platform {

ReplacementLock::ReplacementLock(const std::string&) {}

ReplacementLock::~ReplacementLock() = default;

}  // namespace platform
