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
// Reports wall time per run (manual time) and, as counters, the processor
// time (user and system, every thread) per run. The window run's counters
// compare it with the command line's: x_cli the mean wall times (target: 1.1
// at most), x_cli_best the best of each (less hurt by other load on the
// machine), x_cli_cpu the processor times.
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

// The command line's runs in this process's run: mean and best.
Times gCliMean;
double gCliBest = 0;

const fs::path& Installation() {
  static const fs::path folder =
      gGiven.empty() ? bench::WriteLargeInstallation(gRoot, gMessages) : gGiven;
  return folder;
}

void BM_CommandLine(benchmark::State& state) {
  const fs::path dest = gRoot / "tr36-cli";
  Times total;
  double best = 1e300;
  for (auto _ : state) {
    fs::remove_all(dest);
    const bench::ChildRun run =
        bench::RunChild({VI36_CLI, "--quiet", Installation().string(), dest.string()});
    state.SetIterationTime(run.seconds);
    total.wall += run.seconds;
    total.cpu += run.cpuSeconds;
    best = std::min(best, run.seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  gCliMean = {total.wall / n, total.cpu / n};
  gCliBest = best;
  state.counters["cpu_s"] = gCliMean.cpu;
}

void BM_Window(benchmark::State& state) {
  const fs::path dest = gRoot / "tr36-window";
  const std::string source = Installation().string();
  Times total;
  double best = 1e300;
  for (auto _ : state) {
    fs::remove_all(dest);
    app::TfrmMain window;
    window.fraSource->edtSaveTo->setText(QString::fromStdString(source));
    window.fraDest->edtSaveTo->setText(QString::fromStdString(dest.string()));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) state.SkipWithError("window not shown");
    controls::DialogScript script;
    script.Then([](QDialog& dialog) { dialog.accept(); });  // the account prompt
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    window.btnConvert->click();
    if (!QTest::qWaitFor([&] { return !window.Logic().Running(); }, 3600 * 1000)) {
      state.SkipWithError("the window run did not end");
    }
    const auto stop = std::chrono::steady_clock::now();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    if (!window.Logic().LastReport() ||
        (gGiven.empty() && window.Logic().LastReport()->messagesConverted != gMessages)) {
      state.SkipWithError("the window run did not convert every message");
    }
    const double seconds = std::chrono::duration<double>(stop - start).count();
    state.SetIterationTime(seconds);
    total.wall += seconds;
    total.cpu += bench::CpuSeconds(after) - bench::CpuSeconds(before);
    best = std::min(best, seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = total.cpu / n;
  if (gCliMean.wall > 0) {
    state.counters["x_cli"] = total.wall / n / gCliMean.wall;
    state.counters["x_cli_best"] = best / gCliBest;
    state.counters["x_cli_cpu"] = total.cpu / n / gCliMean.cpu;
  }
}

BENCHMARK(BM_CommandLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
