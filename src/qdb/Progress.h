// The progress report of loading and releasing an index: a percentage at
// every tenth of the entries, then 0 to mark the end. Before each report the
// "process pending window messages" hook runs, so a user interface stays
// responsive; the core installs no hook, a GUI may.
//
// `ProcessPendingMessages` is process-wide: install it once at start-up, from
// the user-interface thread. A TProgress belongs to one component.
#pragma once

#include <cstdint>
#include <functional>

namespace qdb {

enum class TProgressOrigin { poOpening = 0, poClosing = 1 };
using TPercentage = int32_t;

// Called before each progress report; empty unless a user interface installs one.
inline std::function<void()> ProcessPendingMessages;

class TProgress {
 public:
  using Report = std::function<void(TPercentage percent, TProgressOrigin kind)>;

  // A report of `steps` steps; nothing is reported yet.
  void Start(int64_t steps, TProgressOrigin kind);
  // Reports at every (steps / 10 + 1)-th step, counting from 0.
  void Step(int64_t step, const Report& report) const;
  // Reports 0, which marks the end.
  void End(const Report& report) const;

  int64_t StepSize() const { return step_; }

 private:
  int64_t step_ = 1;
  TProgressOrigin kind_ = TProgressOrigin::poOpening;
};

}  // namespace qdb
