#include "qdb/Progress.h"

namespace qdb {

void TProgress::Start(int64_t steps, TProgressOrigin kind) {
  // With 95 steps this is 10, so step 20 reports 20; adding 1 prevents modulo by zero.
  step_ = steps / 10 + 1;
  kind_ = kind;
}

void TProgress::Step(int64_t step, const Report& report) const {
  if (step % step_ != 0) return;
  env_->ProcessPendingMessages();
  if (report) report(static_cast<TPercentage>(step * 10 / step_), kind_);
}

void TProgress::End(const Report& report) const {
  if (report) report(0, kind_);
}

}  // namespace qdb
