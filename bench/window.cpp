// A whole migration through the main window, driven on Qt's offscreen
// platform, against vi36dova-cli on the same generated installation in the
// same run. Both are whole processes, timed from their start to their exit
// with the same installation and the same choices (mail, address book and
// signatures into an empty destination, the first account): the window's
// process is this program started again with --window-run, which does what
// a user does with vi36dova: the application and its main window start,
// Convert is clicked, the account prompt and the closing box are answered by
// a dialog script, the progress window shows the run, the main window is
// closed when the run has ended and the process exits.
//
//   bench_window [--messages=N | --installation=FOLDER] [--pairs=N]
//                [google benchmark flags]
//   bench_window --window-run SOURCE DEST [MESSAGES [RUN_TIME_FILE]]
//   bench_window --window-start
//
// --installation uses an installation written before (by make-tr35-sample
// with the options in LargeInstallation.h), so that a profile of the run
// holds no generation. --window-run is one window run in this process (for
// a profiler): status 0 when it converted MESSAGES messages (any number when
// not given, or negative); RUN_TIME_FILE receives the seconds from the click
// on Convert to the end of the run as the window's thread sees it (the Done
// box closed, the worker ended). --window-start starts the application,
// shows the main window and exits: what the window costs before any run.
//
// BM_WindowAgainstCommandLine runs pairs, the command line and the window
// one after the other, so that both meet the same load, the one that goes
// first taking turns. It reports the window's wall time per run (manual
// time) and, as counters, the mean wall and processor times (user and
// system, every thread) of both processes and the window's as a multiple of
// the command line's: x_cli of the summed wall times (target:
// 1.1 at most), x_cli_median the median of the ratios of each pair,
// x_cli_cpu of the processor times, x_cli_cpu_median the median of their
// ratios in each pair (the steadier figure on a busy machine).
// x_cli_run is the window's run alone (run_s: the click on Convert to the
// end of the run) against the command line's whole process: what the window
// adds to the wait for the run, without the start and exit of a Qt process
// (the user meets those before typing the folders and after reading the
// Done box). x_cli_run_median is the median of its ratios in each pair.
// x_cli_best and x_cli_run_best set the quickest window process and the
// quickest window run against the quickest command line.
// BM_CommandLineAgainstItself pairs the command line with itself in the same
// way: x_self and x_self_median, 1.0 but for the machine, show how far two
// runs of one program drift apart here, the noise that x_cli and
// x_cli_median carry at the same number of pairs.
// BM_WindowStart reports the mean wall and processor times of
// --window-start, the part of the window's time that does not depend on the
// installation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LargeInstallation.h"
// clang-format off
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
// clang-format on
#include "app/qt/FormStyle.h"
#include "app/qt/TfrmMain.h"
#include "controls/TEdit97.h"
#include "controls/TfraFolderPathEdit.h"
#include "gui/DialogScript.h"

namespace {

namespace fs = std::filesystem;

using bench::ChildRun;

int gMessages = 100000;
int gPairs = 5;
fs::path gRoot;
fs::path gGiven;  // --installation
std::string gSelf;

const fs::path& Installation() {
  static const fs::path folder =
      gGiven.empty() ? bench::WriteLargeInstallation(gRoot, gMessages) : gGiven;
  return folder;
}

// The application as vi36dova starts it, on the offscreen platform.
struct Application {
  int argc = 1;
  char* argv[2];
  explicit Application(char* program) : argv{program, nullptr} {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "");
  }
};

// Clicks the main window's Close button once the run has ended, as a user
// does. The run ends in a task it posts to the window's thread, so the check
// follows each posted task instead of a timer waking the thread.
class CloseAfterRun : public QObject {
 public:
  explicit CloseAfterRun(app::TfrmMain& window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  bool started = false;  // Convert has been clicked
  std::chrono::steady_clock::time_point clicked;
  std::chrono::steady_clock::time_point ended;  // the run, as the window's thread saw it

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall && watched != this && started && !checkQueued_) {
      checkQueued_ = true;
      QMetaObject::invokeMethod(
          this, [this] { Check(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Check() {
    checkQueued_ = false;
    if (closed_ || window_.Logic().Running()) return;
    closed_ = true;
    ended = std::chrono::steady_clock::now();
    window_.btnClose->click();
  }

  app::TfrmMain& window_;
  bool checkQueued_ = false;
  bool closed_ = false;
};

// One run through a new main window, as a user makes it: returns the
// process status, 0 when every message (`expected`, unless negative) was
// converted. The run's own time goes to `runTimeFile` unless it is empty.
int WindowRun(char* program, const std::string& source, const std::string& dest, int expected,
              const std::string& runTimeFile) {
  Application start(program);
  QApplication application(start.argc, start.argv);
  QApplication::setApplicationName(QStringLiteral("VI36Dova"));
  QApplication::setFont(app::FormFont());
  gui_test::DialogScript script;
  app::TfrmMain window(script);
  window.fraSource->edtSaveTo->setText(QString::fromStdString(source));
  window.fraDest->edtSaveTo->setText(QString::fromStdString(dest));
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  script.Then([](QDialog& dialog) { dialog.accept(); });  // the account prompt
  // Convert is clicked once the event loop runs; the main window is closed
  // (its Close button) once the run has ended, which ends the loop.
  CloseAfterRun closer(window);
  QTimer::singleShot(0, &window, [&window, &closer] {
    closer.clicked = std::chrono::steady_clock::now();
    window.btnConvert->click();
    closer.started = true;
  });
  QApplication::exec();
  const auto& report = window.Logic().LastReport();
  if (!report) return 3;
  if (expected >= 0 && report->messagesConverted != expected) return 4;
  if (!runTimeFile.empty()) {
    std::ofstream out(runTimeFile);
    out << std::chrono::duration<double>(closer.ended - closer.clicked).count() << '\n';
    if (!out.flush()) return 5;
  }
  return 0;
}

// The application and its main window, shown and closed: no run.
int WindowStart(char* program) {
  Application start(program);
  QApplication application(start.argc, start.argv);
  QApplication::setApplicationName(QStringLiteral("VI36Dova"));
  QApplication::setFont(app::FormFont());
  app::TfrmMain window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 2;
  QTimer::singleShot(0, &window, [&window] { window.btnClose->click(); });
  return QApplication::exec();
}

ChildRun RunCommandLine(const fs::path& dest) {
  fs::remove_all(dest);
  return bench::RunChild({VI36_CLI, "--quiet", Installation().string(), dest.string()});
}

struct WindowChildRun {
  ChildRun process;
  double runSeconds;  // the click on Convert to the end of the run
};

// The window's process; a run that did not convert every message ends the
// benchmark (RunChild).
WindowChildRun RunWindow(const fs::path& dest) {
  fs::remove_all(dest);
  const fs::path runTimeFile = gRoot / "window-run-seconds";
  fs::remove(runTimeFile);
  const ChildRun process =
      bench::RunChild({gSelf, "--window-run", Installation().string(), dest.string(),
                       std::to_string(gGiven.empty() ? gMessages : -1), runTimeFile.string()});
  double runSeconds = 0;
  std::ifstream in(runTimeFile);
  if (!(in >> runSeconds) || runSeconds <= 0) {
    std::fprintf(stderr, "the window run left no run time\n");
    std::exit(1);
  }
  return {process, runSeconds};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the two of a pair one after the other, `a` first when `aFirst`, and
// flips `aFirst`: each meets the load of going first as often as the other.
void TakingTurns(bool& aFirst, const std::function<void()>& a, const std::function<void()>& b) {
  if (aFirst) {
    a();
    b();
  } else {
    b();
    a();
  }
  aFirst = !aFirst;
}

void BM_WindowAgainstCommandLine(benchmark::State& state) {
  Installation();
  ChildRun cli{0, 0, 0};
  ChildRun window{0, 0, 0};
  double windowRunSeconds = 0;
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  std::vector<double> runRatios;
  // The quickest run of each kind: the noise of a shared machine and its
  // disk only ever adds time, so the best runs come nearest to the
  // programs' own costs.
  double bestCli = 1e9;
  double bestWindow = 1e9;
  double bestWindowRun = 1e9;
  bool cliFirst = true;
  for (auto _ : state) {
    ChildRun c{0, 0, 0};
    WindowChildRun windowRun{{0, 0, 0}, 0};
    TakingTurns(
        cliFirst, [&] { c = RunCommandLine(gRoot / "tr36-cli"); },
        [&] { windowRun = RunWindow(gRoot / "tr36-window"); });
    const ChildRun& w = windowRun.process;
    state.SetIterationTime(w.seconds);
    windowRunSeconds += windowRun.runSeconds;
    runRatios.push_back(windowRun.runSeconds / c.seconds);
    bestCli = std::min(bestCli, c.seconds);
    bestWindow = std::min(bestWindow, w.seconds);
    bestWindowRun = std::min(bestWindowRun, windowRun.runSeconds);
    cli.seconds += c.seconds;
    cli.cpuSeconds += c.cpuSeconds;
    window.seconds += w.seconds;
    window.cpuSeconds += w.cpuSeconds;
    ratios.push_back(w.seconds / c.seconds);
    cpuRatios.push_back(w.cpuSeconds / c.cpuSeconds);
  }
  const auto n = static_cast<double>(ratios.size());
  state.counters["cli_s"] = cli.seconds / n;
  state.counters["window_s"] = window.seconds / n;
  state.counters["cli_cpu_s"] = cli.cpuSeconds / n;
  state.counters["window_cpu_s"] = window.cpuSeconds / n;
  state.counters["x_cli"] = window.seconds / cli.seconds;
  state.counters["x_cli_median"] = Median(ratios);
  state.counters["x_cli_cpu"] = window.cpuSeconds / cli.cpuSeconds;
  state.counters["x_cli_cpu_median"] = Median(cpuRatios);
  state.counters["run_s"] = windowRunSeconds / n;
  state.counters["x_cli_run"] = windowRunSeconds / cli.seconds;
  state.counters["x_cli_run_median"] = Median(runRatios);
  state.counters["x_cli_best"] = bestWindow / bestCli;
  state.counters["x_cli_run_best"] = bestWindowRun / bestCli;
}

void BM_CommandLineAgainstItself(benchmark::State& state) {
  Installation();
  double firstSeconds = 0;
  double secondSeconds = 0;
  std::vector<double> ratios;
  bool inTurn = true;
  for (auto _ : state) {
    // The second writes where the window does, and they take turns going first.
    ChildRun first{0, 0, 0};
    ChildRun second{0, 0, 0};
    TakingTurns(
        inTurn, [&] { first = RunCommandLine(gRoot / "tr36-cli"); },
        [&] { second = RunCommandLine(gRoot / "tr36-window"); });
    state.SetIterationTime(second.seconds);
    firstSeconds += first.seconds;
    secondSeconds += second.seconds;
    ratios.push_back(second.seconds / first.seconds);
  }
  state.counters["x_self"] = secondSeconds / firstSeconds;
  state.counters["x_self_median"] = Median(ratios);
}

void BM_WindowStart(benchmark::State& state) {
  ChildRun start{0, 0, 0};
  for (auto _ : state) {
    const ChildRun s = bench::RunChild({gSelf, "--window-start"});
    state.SetIterationTime(s.seconds);
    start.seconds += s.seconds;
    start.cpuSeconds += s.cpuSeconds;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["start_s"] = start.seconds / n;
  state.counters["start_cpu_s"] = start.cpuSeconds / n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--window-run") == 0) {
    return WindowRun(argv[0], argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : -1,
                     argc >= 6 ? argv[5] : "");
  }
  if (argc >= 2 && std::strcmp(argv[1], "--window-start") == 0) return WindowStart(argv[0]);
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--messages=", 11) == 0) {
      gMessages = std::atoi(argv[i] + 11);
    } else if (std::strncmp(argv[i], "--installation=", 15) == 0) {
      gGiven = argv[i] + 15;
    } else if (std::strncmp(argv[i], "--pairs=", 8) == 0) {
      gPairs = std::max(1, std::atoi(argv[i] + 8));
    } else {
      rest.push_back(argv[i]);
    }
  }
  gSelf = fs::read_symlink("/proc/self/exe").string();
  int count = static_cast<int>(rest.size());
  gRoot = fs::temp_directory_path() / ("vi36bench-window-" + std::to_string(::getpid()));
  fs::create_directories(gRoot);
  benchmark::RegisterBenchmark("BM_WindowAgainstCommandLine", BM_WindowAgainstCommandLine)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(gPairs);
  benchmark::RegisterBenchmark("BM_CommandLineAgainstItself", BM_CommandLineAgainstItself)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(gPairs);
  benchmark::RegisterBenchmark("BM_WindowStart", BM_WindowStart)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(gPairs);
  benchmark::Initialize(&count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(gRoot);
  return 0;
}
