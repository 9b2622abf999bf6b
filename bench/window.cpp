// A whole migration through the main window, driven on Qt's offscreen
// platform, against vi36dova-cli on the same generated installation in the
// same run. The window run happens in this process: Convert clicked, the
// account prompt and the closing box answered by a dialog script, the clock
// stopped when the run has ended. Both runs convert mail, address book and
// signatures into an empty destination, the first account chosen.
//
//   bench_window [--messages=N | --installation=FOLDER] [google benchmark flags]
//
// --installation uses an installation written before (by make-tr35-sample
// with the options below), so a profile of the run holds no generation.
//
// Each iteration runs the command line and then the window, so both meet the
// same load. Reports the window's wall time per run (manual time) and, as
// counters, the mean wall and processor times (user and system, every
// thread) of both, and the window's as a multiple of the command line's:
// x_cli of the summed wall times (target: 1.1 at most), x_cli_median the
// median of the ratios of each pair, x_cli_cpu of the processor times.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LargeInstallation.h"
// clang-format off
#include <QApplication>
#include <QPushButton>
#include <QTest>
// clang-format on
#include "app/qt/FormStyle.h"
#include "app/qt/TfrmMain.h"
#include "controls/DialogScript.h"
#include "controls/TEdit97.h"
#include "controls/TfraFolderPathEdit.h"

namespace {

namespace fs = std::filesystem;

int gMessages = 100000;
fs::path gRoot;
fs::path gGiven;  // --installation

struct Times {
  double wall = 0;
  double cpu = 0;
};

const fs::path& Installation() {
  static const fs::path folder =
      gGiven.empty() ? bench::WriteLargeInstallation(gRoot, gMessages) : gGiven;
  return folder;
}

Times RunCommandLine(const fs::path& dest) {
  fs::remove_all(dest);
  const bench::ChildRun run =
      bench::RunChild({VI36_CLI, "--quiet", Installation().string(), dest.string()});
  return {run.seconds, run.cpuSeconds};
}

// One run through a new main window; false when it did not convert every message.
bool RunWindow(const fs::path& dest, Times& times) {
  fs::remove_all(dest);
  app::TfrmMain window;
  window.fraSource->edtSaveTo->setText(QString::fromStdString(Installation().string()));
  window.fraDest->edtSaveTo->setText(QString::fromStdString(dest.string()));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  controls::DialogScript script;
  script.Then([](QDialog& dialog) { dialog.accept(); });  // the account prompt
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  window.btnConvert->click();
  const bool ended = QTest::qWaitFor([&] { return !window.Logic().Running(); }, 3600 * 1000);
  const auto stop = std::chrono::steady_clock::now();
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  times = {std::chrono::duration<double>(stop - start).count(),
           bench::CpuSeconds(after) - bench::CpuSeconds(before)};
  const auto& report = window.Logic().LastReport();
  return ended && report && (!gGiven.empty() || report->messagesConverted == gMessages);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration runs the command line, then the window, so that both meet
// the same load on a shared machine. Manual time is the window's.
void BM_WindowAgainstCommandLine(benchmark::State& state) {
  Installation();
  Times cli, window;
  std::vector<double> ratios;
  for (auto _ : state) {
    const Times c = RunCommandLine(gRoot / "tr36-cli");
    Times w;
    if (!RunWindow(gRoot / "tr36-window", w)) {
      state.SkipWithError("the window run did not convert every message");
      break;
    }
    state.SetIterationTime(w.wall);
    cli.wall += c.wall;
    cli.cpu += c.cpu;
    window.wall += w.wall;
    window.cpu += w.cpu;
    ratios.push_back(w.wall / c.wall);
  }
  if (ratios.empty()) return;
  const auto n = static_cast<double>(ratios.size());
  state.counters["cli_s"] = cli.wall / n;
  state.counters["window_s"] = window.wall / n;
  state.counters["cli_cpu_s"] = cli.cpu / n;
  state.counters["window_cpu_s"] = window.cpu / n;
  state.counters["x_cli"] = window.wall / cli.wall;
  state.counters["x_cli_median"] = Median(ratios);
  state.counters["x_cli_cpu"] = window.cpu / cli.cpu;
}

BENCHMARK(BM_WindowAgainstCommandLine)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--messages=", 11) == 0) {
      gMessages = std::atoi(argv[i] + 11);
    } else if (std::strncmp(argv[i], "--installation=", 15) == 0) {
      gGiven = argv[i] + 15;
    } else {
      rest.push_back(argv[i]);
    }
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_QPA_PLATFORMTHEME", "");
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QApplication::setFont(app::FormFont());
  int count = static_cast<int>(rest.size());
  gRoot = fs::temp_directory_path() / ("vi36bench-window-" + std::to_string(::getpid()));
  fs::create_directories(gRoot);
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(gRoot);
  return 0;
}
