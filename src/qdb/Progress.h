// The progress report of loading and releasing an index: a percentage at
// every tenth of the entries, then 0 to mark the end. Before each report the
// component's Env gets its turn to process pending window messages
// (platform::Env::ProcessPendingMessages), on the thread doing the work, so
// that windows waiting on it stay responsive. A TProgress belongs to one
// component.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Env.h"

namespace qdb {

enum class TProgressOrigin { poOpening = 0, poClosing = 1 };
using TPercentage = int32_t;

class TProgress {
 public:
  using Report = std::function<void(TPercentage percent, TProgressOrigin kind)>;

  // Reports of the component whose files go through `env`, which outlives it.
  explicit TProgress(platform::Env& env) : env_(&env) {}

  // A report of `steps` steps; nothing is reported yet.
  void Start(int64_t steps, TProgressOrigin kind);
  // Reports at every (steps / 10 + 1)-th step, counting from 0.
  void Step(int64_t step, const Report& report) const;
  // Reports 0, which marks the end.
  void End(const Report& report) const;

  int64_t StepSize() const { return step_; }

 private:
  platform::Env* env_;
  int64_t step_ = 1;
  TProgressOrigin kind_ = TProgressOrigin::poOpening;
};

}  // namespace qdb
