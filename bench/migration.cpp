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
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SampleWriter.h"

namespace {

namespace fs = std::filesystem;

int gMessages = 100000;
fs::path gRoot;

struct ChildRun {
  double seconds;
  long peakKiB;
};

ChildRun Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  // Spawned, not forked: a forked child would start its peak memory at this process's.
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", arguments[0].c_str(), status);
    std::exit(1);
  }
  return {std::chrono::duration<double>(stop - start).count(), usage.ru_maxrss};
}

const fs::path& Installation() {
  static const fs::path folder = [] {
    const fs::path path = gRoot / "tr35";
    sample::SampleOptions options;
    options.messages = gMessages;
    options.mailboxes = 1;
    options.attachments = true;
    options.bodyBytes = 4000;
    sample::WriteInstallation(path.string(), options);
    return path;
  }();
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
