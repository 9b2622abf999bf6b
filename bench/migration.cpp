// The whole command-line migration of an installation with one large mailbox
// against `cp` + `sync` of that mailbox to the same disk: the migration makes
// the mailbox it writes durable before it reports success, so the fair peer
// is the copy flushed to the disk, not the copy left in the page cache.
//
//   bench_migration [--messages=N] [--pairs=N] [--cli=PATH] [google benchmark flags]
//
// --cli runs another build's vi36dova-cli, to compare two builds in one run.
//
// Every iteration is one pair: the copy and its sync, then the migration,
// each a whole process, so that both see the same state of the machine.
// Reports the migration's wall time per run (manual time) and, as counters:
//   x_wall   migration wall time / copy-and-sync wall time (means of the run)
//   x_cpu    migration user+sys CPU / copy-and-sync user+sys CPU
//   peak_MiB largest resident set of the migration
//   read_per_byte, rw_calls_per_msg  bytes read per byte of the main mailbox,
//            read and write calls per message, of one migration
// Three installations: the generated one (items stored near key order), the
// same shuffled (stored in an order unrelated to the keys, as real mailboxes
// are), and four times the messages of about 0.9 KiB each, shuffled.
//   cli_s, cli_cpu_s, cp_sync_s, cp_sync_cpu_s  the means behind the ratios
//
// BM_VerifyAgainstMigration (the key-order installation): every iteration
// migrates the installation, then verifies the destination with "--verify"
// (manual time: the verification's wall time), both whole processes:
//   x_wall   verification wall time / migration wall time (means of the run)
//   x_cpu    the same for user+sys CPU
//   peak_MiB largest resident set of the verification
//   verify_s, verify_cpu_s, cli_s, cli_cpu_s  the means behind the ratios
//
// BM_CheckAfterWriting (the same installation): pairs of migrations, with
// --no-verify and without (every written mailbox read back before it is put
// in place); x_wall and x_cpu are checked / unchecked.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LargeInstallation.h"
#include "RunRatios.h"

namespace {

namespace fs = std::filesystem;

using bench::ChildRun;

int gMessages = 100000;
int gPairs = 5;
std::string gCli = VI36_CLI;
fs::path gRoot;

// An installation of one main mailbox: `messages` (a multiple of
// --messages) of about `bodyBytes` of body text each, stored in key order or
// shuffled.
struct Shape {
  const char* folder;
  int messagesPerGiven;
  size_t bodyBytes;
  bool shuffled;
};
constexpr Shape kKeyOrder{"tr35", 1, 4550, false};
constexpr Shape kShuffled{"tr35-shuffled", 1, 4550, true};
// Four times the messages of about 0.9 KiB each.
constexpr Shape kSmallShuffled{"tr35-small-shuffled", 4, 500, true};

fs::path Installation(const Shape& shape) {
  const fs::path folder = gRoot / shape.folder;
  if (!fs::exists(folder)) {
    bench::WriteLargeInstallation(gRoot, gMessages * shape.messagesPerGiven, shape.shuffled,
                                  shape.bodyBytes, shape.folder);
  }
  return folder;
}

// `cp` of the main mailbox to the same disk, then `sync FILE`, which flushes
// the copy to the disk.
ChildRun CopyAndSync(const fs::path& installation) {
  const fs::path source = installation / "Mail" / "Inbox.trm";
  const fs::path target = gRoot / "copy.trm";
  fs::remove(target);
  const ChildRun copy = bench::RunChild({"cp", source.string(), target.string()});
  const ChildRun sync = bench::RunChild({"sync", target.string()});
  fs::remove(target);
  return {copy.seconds + sync.seconds, copy.cpuSeconds + sync.cpuSeconds,
          std::max(copy.peakKiB, sync.peakKiB)};
}

// A migration into `dest`, which is emptied first; `keep`: left as written.
// `checked`: each mailbox read back after writing, as by default.
ChildRun Migrate(const fs::path& installation, bool keep = false, bool checked = true) {
  const fs::path dest = gRoot / "tr36";
  fs::remove_all(dest);
  std::vector<std::string> command{gCli, "--quiet"};
  if (!checked) command.push_back("--no-verify");
  command.push_back(installation.string());
  command.push_back(dest.string());
  const ChildRun run = bench::RunChild(command);
  if (!keep) fs::remove_all(dest);
  return run;
}

void MigrateAgainstCopyAndSync(benchmark::State& state, const Shape& shape) {
  const fs::path installation = Installation(shape);
  const double bytes = static_cast<double>(fs::file_size(installation / "Mail" / "Inbox.trm"));
  const double messages = static_cast<double>(gMessages * shape.messagesPerGiven);
  state.counters["bytes"] = bytes;
  ChildRun cli{0, 0, 0};
  ChildRun peer{0, 0, 0};
  for (auto _ : state) {
    const ChildRun copied = CopyAndSync(installation);
    const ChildRun migrated = Migrate(installation);
    state.SetIterationTime(migrated.seconds);
    bench::Accumulate(peer, copied);
    bench::Accumulate(cli, migrated);
    cli.bytesRead = migrated.bytesRead;
    cli.readCalls = migrated.readCalls;
    cli.writeCalls = migrated.writeCalls;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cli_s"] = cli.seconds / n;
  state.counters["cli_cpu_s"] = cli.cpuSeconds / n;
  state.counters["cp_sync_s"] = peer.seconds / n;
  state.counters["cp_sync_cpu_s"] = peer.cpuSeconds / n;
  state.counters["peak_MiB"] = static_cast<double>(cli.peakKiB) / 1024.0;
  bench::SetRatioCounters(state, cli, peer);
  // Every byte the run read through system calls (the attachment files and
  // the copy of the new mailbox's working file into place included), per
  // byte of the main mailbox; and read and write calls per message.
  if (cli.bytesRead > 0) state.counters["read_per_byte"] = cli.bytesRead / bytes;
  if (cli.readCalls > 0)
    state.counters["rw_calls_per_msg"] = (cli.readCalls + cli.writeCalls) / messages;
}

void BM_VerifyAgainstMigration(benchmark::State& state) {
  const fs::path installation = Installation(kKeyOrder);
  const fs::path dest = gRoot / "tr36";
  ChildRun verify{0, 0, 0};
  ChildRun cli{0, 0, 0};
  for (auto _ : state) {
    const ChildRun migrated = Migrate(installation, true);
    const ChildRun verified =
        bench::RunChild({gCli, "--verify", installation.string(), dest.string()});
    fs::remove_all(dest);
    state.SetIterationTime(verified.seconds);
    bench::Accumulate(cli, migrated);
    bench::Accumulate(verify, verified);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["verify_s"] = verify.seconds / n;
  state.counters["verify_cpu_s"] = verify.cpuSeconds / n;
  state.counters["cli_s"] = cli.seconds / n;
  state.counters["cli_cpu_s"] = cli.cpuSeconds / n;
  state.counters["peak_MiB"] = static_cast<double>(verify.peakKiB) / 1024.0;
  bench::SetRatioCounters(state, verify, cli);
}

void BM_CheckAfterWriting(benchmark::State& state) {
  const fs::path installation = Installation(kKeyOrder);
  ChildRun checked{0, 0, 0};
  ChildRun unchecked{0, 0, 0};
  for (auto _ : state) {
    const ChildRun without = Migrate(installation, false, false);
    const ChildRun with = Migrate(installation);
    state.SetIterationTime(with.seconds);
    bench::Accumulate(unchecked, without);
    bench::Accumulate(checked, with);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["checked_s"] = checked.seconds / n;
  state.counters["unchecked_s"] = unchecked.seconds / n;
  bench::SetRatioCounters(state, checked, unchecked);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--messages=", 11) == 0) {
      gMessages = std::atoi(argv[i] + 11);
    } else if (std::strncmp(argv[i], "--cli=", 6) == 0) {
      gCli = argv[i] + 6;
    } else if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
      gPairs = std::max(1, std::atoi(argv[i] + 8));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(rest.size());
  gRoot = fs::temp_directory_path() / ("vi36bench-" + std::to_string(::getpid()));
  fs::create_directories(gRoot);
  const std::pair<const char*, const Shape*> shapes[] = {
      {"BM_MigrateAgainstCopyAndSync", &kKeyOrder},
      {"BM_MigrateShuffledAgainstCopyAndSync", &kShuffled},
      {"BM_MigrateSmallShuffledAgainstCopyAndSync", &kSmallShuffled},
  };
  for (const auto& [name, shape] : shapes) {
    benchmark::RegisterBenchmark(name, MigrateAgainstCopyAndSync, *shape)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(gPairs);
  }
  for (const auto& [name, run] :
       {std::pair{"BM_VerifyAgainstMigration", &BM_VerifyAgainstMigration},
        std::pair{"BM_CheckAfterWriting", &BM_CheckAfterWriting}}) {
    benchmark::RegisterBenchmark(name, run)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(gPairs);
  }
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(gRoot);
  return 0;
}
