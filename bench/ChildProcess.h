// Runs a program of a benchmark as a child process and measures it: wall
// time, processor time (user and system) and peak resident memory. The
// child's standard output goes to /dev/null; a child that cannot start or
// fails ends the benchmark. POSIX only.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds;     // wall time
  double cpuSeconds;  // user and system time
  long peakKiB;
  // From /proc/PID/io where the system has it (else 0): bytes the process
  // read through system calls (copies in the kernel included) and its read
  // and write calls.
  double bytesRead = 0;
  double readCalls = 0;
  double writeCalls = 0;
};

// The fields of /proc/PID/io of a child that has ended but is not yet reaped.
inline void ReadIoCounts(pid_t child, ChildRun& run) {
  const std::string path = "/proc/" + std::to_string(child) + "/io";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return;
  char name[32];
  unsigned long long value = 0;
  while (std::fscanf(file, "%31s %llu", name, &value) == 2) {
    const std::string field(name);
    if (field == "rchar:") run.bytesRead = static_cast<double>(value);
    if (field == "syscr:") run.readCalls = static_cast<double>(value);
    if (field == "syscw:") run.writeCalls = static_cast<double>(value);
  }
  std::fclose(file);
}

inline double CpuSeconds(const rusage& usage) {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

inline ChildRun RunChild(const std::vector<std::string>& arguments) {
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
  // Waited for without reaping first, so that its I/O counts can be read.
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  const auto stop = std::chrono::steady_clock::now();
  ChildRun io{0, 0, 0};
  ReadIoCounts(child, io);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed with status %d\n", arguments[0].c_str(), status);
    std::exit(1);
  }
  ChildRun run{std::chrono::duration<double>(stop - start).count(), CpuSeconds(usage),
               usage.ru_maxrss};
  run.bytesRead = io.bytesRead;
  run.readCalls = io.readCalls;
  run.writeCalls = io.writeCalls;
  return run;
}

}  // namespace bench
