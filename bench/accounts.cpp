// The command-line migration of installations with many accounts: a run
// with ten times the accounts should take about ten times as long, not a
// hundred times (the accounts file is read once, every account written once).
//
//   bench_accounts [--accounts=N] [--pairs=N] [google benchmark flags]
//
// Every iteration is one pair: a run of an installation with N accounts, then
// one with 10 N (default N = 1,000), each a whole process of `vi36dova-cli`
// without address book and signatures (the installations hold one small
// mailbox: accounts are converted only with the mail). Reports the larger run's
// wall time (manual time) and, as counters:
//   x_wall   wall time of 10 N accounts / wall time of N accounts (means)
//   x_cpu    the same for user+sys CPU
//   small_s, large_s, small_cpu_s, large_cpu_s  the means behind the ratios
// TMPDIR=/dev/shm keeps the disk's flushes out of the comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RunRatios.h"
#include "SampleWriter.h"

namespace {

namespace fs = std::filesystem;

using bench::ChildRun;

int gAccounts = 1000;
int gPairs = 5;
fs::path gRoot;

// An installation with `accounts` accounts of a few values each.
fs::path WriteInstallation(int accounts) {
  const fs::path folder = gRoot / ("tr35-" + std::to_string(accounts));
  sample::SampleOptions options;
  options.messages = 2;
  options.mailboxes = 1;
  sample::WriteInstallation(folder.string(), options);
  std::ofstream file(folder / "TR35_Accounts.ini", std::ios::binary | std::ios::trunc);
  for (int i = 0; i < accounts; ++i) {
    file << "[Account number " << i << "]\r\nAccountName=User " << i << "\r\nEmail=user" << i
         << "@example\r\nPOP3Server=pop.example\r\nUserID=user" << i
         << "\r\nPassword=secret\r\nPOP3Port=110\r\nSMTPServer=smtp.example\r\n";
  }
  file.close();
  ::sync();
  return folder;
}

ChildRun Migrate(const fs::path& installation) {
  const fs::path dest = gRoot / "tr36";
  fs::remove_all(dest);
  const ChildRun run = bench::RunChild({VI36_CLI, "--quiet", "--no-address-book", "--no-signatures",
                                        installation.string(), dest.string()});
  fs::remove_all(dest);
  return run;
}

void BM_TenTimesTheAccounts(benchmark::State& state) {
  const fs::path small = WriteInstallation(gAccounts);
  const fs::path large = WriteInstallation(gAccounts * 10);
  ChildRun smallSum{0, 0, 0};
  ChildRun largeSum{0, 0, 0};
  for (auto _ : state) {
    const ChildRun first = Migrate(small);
    const ChildRun second = Migrate(large);
    state.SetIterationTime(second.seconds);
    bench::Accumulate(smallSum, first);
    bench::Accumulate(largeSum, second);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["accounts"] = gAccounts;
  state.counters["small_s"] = smallSum.seconds / n;
  state.counters["small_cpu_s"] = smallSum.cpuSeconds / n;
  state.counters["large_s"] = largeSum.seconds / n;
  state.counters["large_cpu_s"] = largeSum.cpuSeconds / n;
  bench::SetRatioCounters(state, largeSum, smallSum);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--accounts=", 11) == 0) {
      gAccounts = std::max(1, std::atoi(argv[i] + 11));
    } else if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
      gPairs = std::max(1, std::atoi(argv[i] + 8));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  gRoot = fs::temp_directory_path() / ("vi36bench-" + std::to_string(::getpid()));
  fs::create_directories(gRoot);
  benchmark::RegisterBenchmark("BM_TenTimesTheAccounts", BM_TenTimesTheAccounts)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(gPairs);
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(gRoot);
  return 0;
}
