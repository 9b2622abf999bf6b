// Raised where a run notices that the user asked it to stop, after the work
// in hand has been finished and closed soundly; the run catches it and ends
// with a report that says it was stopped.
#pragma once

#include <stdexcept>

namespace mail {

class RunStopped : public std::runtime_error {
 public:
  RunStopped() : std::runtime_error("The migration was stopped") {}
};

}  // namespace mail
