// The whole command-line migration of one large mailbox against `cp` of the
// same mailbox file to the same disk, measured in the same run, with the
// peak memory of the migration.
//
//   bench_migration [--messages=N] [google benchmark flags]
//
// Reports wall time per run (manual time) and, as counters, the peak
// resident memory of vi36dova-cli and its time as a multiple of the copy
// (x_cp, the target's measure) and of the copy flushed to disk (x_cp_sync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LargeInstallation.h"

namespace {

namespace fs = std::filesystem;

int gMessages = 100000;
fs::path gRoot;

using bench::ChildRun;

ChildRun Run(const std::vector<std::string>& arguments) {
  return bench::RunChild(arguments);
}

const fs::path& Installation() {
  static const fs::path folder = bench::WriteLargeInstallation(gRoot, gMessages);
  return folder;
}

// Mean seconds of the peers in this run, for the ratios of the migration.
double gCopySeconds = 0;
double gCopySyncSeconds = 0;

// Mean seconds of copying the source mailbox with `cp` to the same disk,
// followed by `sync FILE` (which flushes the copy to the disk) when `durable`.
double TimeCopies(benchmark::State& state, bool durable) {
  const fs::path source = Installation() / "Mail" / "Inbox.trm";
  const fs::path target = gRoot / "copy.trm";
  double total = 0;
  for (auto _ : state) {
    fs::remove(target);
    double seconds = Run({"cp", source.string(), target.string()}).seconds;
    if (durable) seconds += Run({"sync", target.string()}).seconds;
    state.SetIterationTime(seconds);
    total += seconds;
  }
  fs::remove(target);
  state.counters["bytes"] = static_cast<double>(fs::file_size(source));
  return total / static_cast<double>(state.iterations());
}

// The peer of the target: the plain copy.
void BM_CopyMailbox(benchmark::State& state) {
  gCopySeconds = TimeCopies(state, false);
}

// Context only: the same copy made durable, as the migration flushes the
// mailbox it writes before it puts it in place.
void BM_CopyMailboxAndSync(benchmark::State& state) {
  gCopySyncSeconds = TimeCopies(state, true);
}

void BM_MigrateMailbox(benchmark::State& state) {
  const fs::path dest = gRoot / "tr36";
  long peak = 0;
  double total = 0;
  for (auto _ : state) {
    fs::remove_all(dest);
    const ChildRun run = Run({VI36_CLI, "--quiet", Installation().string(), dest.string()});
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    peak = std::max(peak, run.peakKiB);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
  if (gCopySeconds > 0) state.counters["x_cp"] = mean / gCopySeconds;
  if (gCopySyncSeconds > 0) state.counters["x_cp_sync"] = mean / gCopySyncSeconds;
}

BENCHMARK(BM_CopyMailbox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyMailboxAndSync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MigrateMailbox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--messages=", 11) == 0) {
      gMessages = std::atoi(argv[i] + 11);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  gRoot = fs::temp_directory_path() / ("vi36bench-" + std::to_string(::getpid()));
  fs::create_directories(gRoot);
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(gRoot);
  return 0;
}
