// Sums of whole-process runs and the ratios between two of them, as the
// benchmarks that compare processes report them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>

#include "ChildProcess.h"

namespace bench {

// Adds `run` to `sum`: the times add up, the peak memory is the largest.
inline void Accumulate(ChildRun& sum, const ChildRun& run) {
  sum.seconds += run.seconds;
  sum.cpuSeconds += run.cpuSeconds;
  sum.peakKiB = std::max(sum.peakKiB, run.peakKiB);
}

// The counters x_wall and x_cpu: `measured` against `peer`, each where the
// peer took any time at all.
inline void SetRatioCounters(benchmark::State& state, const ChildRun& measured,
                             const ChildRun& peer) {
  if (peer.seconds > 0) state.counters["x_wall"] = measured.seconds / peer.seconds;
  if (peer.cpuSeconds > 0) state.counters["x_cpu"] = measured.cpuSeconds / peer.cpuSeconds;
}

}  // namespace bench
