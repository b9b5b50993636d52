// The desktop's report run at scale, as its users meet it, beside the engine alone: generated
// organisations (1,000, 3,000 and 10,000 employees over a month by default), each served by the
// stand-in server in a process of its own on loopback. For every size, report kind and message
// level the real program runs in a process of its own under Qt's offscreen platform (unless
// another is given): it starts with settings of its own that connect to the server, logs in, and
// the run button is pressed with the whole month chosen; the time runs from the press until the
// report window is filled and painted. wt-report then runs the same report against the same
// server, also in a process of its own, timed from the report's start to its end. The server lets
// the program in without an operator's login, so both report on every employee. Printed: both
// times, their ratio, each process's peak memory, the rows and protocol lines made, and at level
// 0 the desktop's extra time per protocol line.
//
//   bench_desktop_scale [--cache DIR] [--employees N,N,...] [--days N] [--kinds K,K,...]
//                       [--repeat N] [--levels L,L,...]
//
// The organisations are kept in the cache folder (by default report-scale under the system's
// temporary folder, shared with bench_report_scale), so reruns skip the generation.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/QtDateTime.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/Startup.h"
#include "app/paramspanel/ParamsPanel.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolRouter.h"
#include "app/reportwindow/FormAbstractReportFormUnit.h"
#include "bench/WindowControls.h"
#include "bench/scale/ScaleServers.h"
#include "model/uparams.h"
#include "platform/SettingsStore.h"
#include "platform/ToolArguments.h"
#include "reports/Report.h"
#include "wtreport/ReportRunner.h"

namespace {

using benchtools::Control;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchscale::Fixed;
using benchscale::Grouped;

struct TOptions {
  benchscale::TScaleArguments Scale;
  std::vector<int> Levels = {2, 0};
};

// The panel's thresholds of every run, wt-report's alike; the other settings keep the program's
// first-start values in both.
constexpr int kTardinessThreshold = 5;
constexpr int kOvertimeThreshold = 30;

const std::string kUsage =
    "usage: bench_desktop_scale [--cache DIR] [--employees N,N,...] [--days N] [--kinds K,K,...]\n"
    "                           [--repeat N] [--levels L,L,...]\n" +
    std::string(benchscale::kScaleUsage) +
    "  --levels         message levels of the runs (default 2,0)\n";

bool ParseOptions(int argc, char** argv, TOptions& o, std::string& error) {
  for (int i = 1; i < argc && error.empty(); ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      break;
    }
    const std::string_view value = argv[++i];
    if (benchscale::TakeScaleArgument(arg, value, o.Scale, error)) continue;
    if (arg == "--levels") {
      if (!benchscale::ParseNumberList(value, 0, 2, o.Levels)) error = "--levels takes 0..2";
    } else {
      error = "unknown argument " + std::string(arg);
    }
  }
  return error.empty();
}

// What a measured process hands back through its pipe.
struct TFigures {
  bool Ok = false;
  double Seconds = 0;     // the measured span
  double CpuSeconds = 0;  // of the whole process in that span
  int64_t Rows = 0;       // of the result table
  int64_t Lines = 0;      // of the protocol (the desktop) or messages (wt-report)
  char Error[512] = {};
};

struct TMeasured {
  TFigures Figures;
  double PeakMb = 0;
};

void SetError(TFigures& f, std::string_view text) {
  std::snprintf(f.Error, sizeof f.Error, "%.*s", static_cast<int>(text.size()), text.data());
}

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs body in a child process, which hands its figures back; the child's peak memory is taken
// as it ends.
template <typename Body>
TMeasured Measure(Body body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    close(pipeFds[0]);
    TFigures figures;
    try {
      figures = body();
    } catch (const std::exception& e) {
      SetError(figures, e.what());
    }
    (void)!write(pipeFds[1], &figures, sizeof figures);
    close(pipeFds[1]);
    std::fflush(nullptr);
    _exit(0);  // without the destructors of a Qt application torn down in a hurry
  }
  close(pipeFds[1]);
  TMeasured measured;
  if (read(pipeFds[0], &measured.Figures, sizeof measured.Figures) != sizeof measured.Figures) {
    measured.Figures = TFigures{};
    SetError(measured.Figures, "the measured process ended without figures");
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  measured.PeakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  return measured;
}

// ---------------------------------------------------------------------------------------------
// The desktop

// Counts the paintings of a widget.
class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(watched, event);
  }
};

bool WaitFor(const std::function<bool()>& pred, std::chrono::seconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

// The program's settings in a folder of this process's own: the server, connecting at start, the
// message level; the version history stays closed as for a user who has run the program before.
void WriteSettings(const fs::path& root, const std::string& server, int level) {
  model::TProgramParamsUrv params;
  params.SetServerName(server);
  params.SetAutoConnect(true);
  params.SetMessagesLevel(static_cast<uint8_t>(level));
  platform::SettingsStore store(platform::SettingsStore::PathForKey(root, model::kSettingsKey));
  params.SaveToRegistry(store);
  store.WriteBool(model::kNotFirstRunValue, true);
  if (!store.Save()) throw std::runtime_error("cannot write the settings: " + store.LastError());
}

TFigures RunDesktop(const TOptions& o, uint16_t port, int kind, int level) {
  char folder[] = "/tmp/wt-desktop-bench-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("cannot make a settings folder");
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } cleanup{folder};
  setenv("XDG_CONFIG_HOME", folder, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  WriteSettings(folder, "127.0.0.1:" + std::to_string(port), level);

  int argc = 1;
  char name[] = "bench_desktop_scale";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);

  auto main = app::StartProgram();
  main->show();
  TFigures figures;
  if (!WaitFor([&] { return main->ProgramParams().GetConnected(); }, std::chrono::seconds(300))) {
    SetError(figures, "the program did not connect");
    return figures;
  }

  const platform::TDateTime first = benchscale::FirstDay();
  const app::TParamsPanel* panel = main->ParamsPanel();
  Control<QDateEdit>(panel, "DateFrom")->setDate(app::ToQDate(first));
  Control<QDateEdit>(panel, "DateOn")->setDate(app::ToQDate(first + o.Scale.Days - 1));
  auto* reportType = Control<QComboBox>(panel, "ReportType");
  reportType->setCurrentIndex(reportType->findData(kind));
  Control<QLineEdit>(panel, "Tardiness")->setText(QString::number(kTardinessThreshold));
  Control<QLineEdit>(panel, "OverTime")->setText(QString::number(kOvertimeThreshold));
  WaitFor([] { return false; }, std::chrono::seconds(0));  // what the settings queued

  const Clock::time_point start = Clock::now();
  const double cpuStart = ProcessCpu();
  main->ParamsPanel()->RunButton()->click();  // returns when the progress dialog has closed

  app::TAbsractReportForm* window = nullptr;
  for (QMdiSubWindow* child : main->Children().List())
    if (auto* form = qobject_cast<app::TAbsractReportForm*>(child)) window = form;
  if (!window) {
    SetError(figures, "the run made no report window");
    return figures;
  }
  // Painted: what the run left queued is handled, and the grid has painted since the press came
  // back (it is asked to when nothing else asked it to).
  TPaintCounter counter;
  QWidget* grid = window->findChild<QTableView*>()->viewport();
  grid->installEventFilter(&counter);
  QCoreApplication::processEvents();
  if (counter.Paints == 0) grid->update();
  if (!WaitFor([&] { return counter.Paints > 0; }, std::chrono::seconds(60))) {
    SetError(figures, "the report window did not paint");
    return figures;
  }
  figures.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.CpuSeconds = ProcessCpu() - cpuStart;
  grid->removeEventFilter(&counter);
  figures.Rows = window->GetDataSet() ? window->GetDataSet()->RecordCount() : 0;
  figures.Lines =
      main->Protocol().ProtocolWindow() ? main->Protocol().ProtocolWindow()->LineCount() : 0;
  figures.Ok = true;
  return figures;
}

// ---------------------------------------------------------------------------------------------
// wt-report

TFigures RunEngine(const TOptions& o, uint16_t port, int kind, int level) {
  const platform::TDateTime first = benchscale::FirstDay();
  const std::vector<std::string> args = {
      "--server", "127.0.0.1:" + std::to_string(port),
      "--kind",   std::to_string(kind),
      "--from",   platform::DateArgument(first),
      "--to",     platform::DateArgument(first + o.Scale.Days - 1),
      "--option", "TardinessThreshold=" + std::to_string(kTardinessThreshold),
      "--option", "OvertimeThreshold=" + std::to_string(kOvertimeThreshold),
      "--option", "MessagesLevel=" + std::to_string(level)};
  const std::vector<std::string_view> views(args.begin(), args.end());
  wtreport::TRunOptions options;
  std::string error;
  TFigures figures;
  if (!wtreport::ParseArguments(views, options, error)) {
    SetError(figures, error);
    return figures;
  }
  Clock::time_point start, end;
  double cpuStart = 0, cpuEnd = 0;
  wtreport::TRunHooks hooks;
  hooks.OnMark = [&](wtreport::TRunMark mark, reports::TReport&) {
    if (mark == wtreport::TRunMark::Start) {
      start = Clock::now();
      cpuStart = ProcessCpu();
    } else if (mark == wtreport::TRunMark::End) {
      end = Clock::now();
      cpuEnd = ProcessCpu();
    }
  };
  std::ostringstream log;
  if (wtreport::Run(options, log, hooks) != wtreport::kExitOk) {
    SetError(figures, log.str());
    return figures;
  }
  figures.Seconds = std::chrono::duration<double>(end - start).count();
  figures.CpuSeconds = cpuEnd - cpuStart;
  // The log counts the rows ("result: N rows, ...") and the messages written of each kind
  // ("messages: N traces, N warnings, N errors"), which are those the desktop's protocol shows at
  // the level.
  std::istringstream lines(log.str());
  for (std::string line; std::getline(lines, line);) {
    long long counts[3] = {0, 0, 0};
    long long rows = 0;
    if (std::sscanf(line.c_str(), "result: %lld rows", &rows) == 1) figures.Rows = rows;
    if (std::sscanf(line.c_str(), "messages: %lld traces, %lld warnings, %lld errors", &counts[0],
                    &counts[1], &counts[2]) == 3)
      figures.Lines += counts[0] + counts[1] + counts[2];
  }
  figures.Ok = true;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  std::string error;
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (!ParseOptions(argc, argv, o, error)) {
    std::cerr << "bench_desktop_scale: " << error << "\n" << kUsage;
    return 2;
  }

  std::vector<benchscale::TServerProcess> servers;
  int status = 0;
  try {
    std::vector<fs::path> databases;
    for (int employees : o.Scale.Employees)
      databases.push_back(
          benchscale::OrganisationWithoutLogin(o.Scale.Cache, employees, o.Scale.Days));
    for (const fs::path& database : databases)
      servers.push_back(benchscale::StartServer(database, servers));

    std::cout << "desktop: from the run button to the painted report window; wt-report: from the "
                 "report's start to its end;\npeak: the process's resident memory at its "
                 "highest; per line: the desktop's extra time per protocol line\n\n";
    char line[256];
    std::snprintf(line, sizeof line, "%9s %4s %5s %9s %9s %6s %10s %10s %9s %10s %8s\n",
                  "employees", "kind", "level", "desktop s", "engine s", "ratio", "desk peak",
                  "eng peak", "rows", "lines", "us/line");
    std::cout << line;
    for (size_t i = 0; i < o.Scale.Employees.size(); ++i) {
      const uint16_t port = servers[i].Port;
      for (int kind : o.Scale.Kinds) {
        for (int level : o.Levels) {
          TMeasured desktop, engine;
          for (int r = 0; r < o.Scale.Repeat; ++r) {
            const auto keepFastest = [](TMeasured& best, TMeasured run, int round) {
              if (round == 0 || !run.Figures.Ok ||
                  (best.Figures.Ok && run.Figures.Seconds < best.Figures.Seconds))
                best = run;
            };
            keepFastest(desktop, Measure([&] { return RunDesktop(o, port, kind, level); }), r);
            keepFastest(engine, Measure([&] { return RunEngine(o, port, kind, level); }), r);
          }
          for (const TMeasured* m : {&desktop, &engine}) {
            if (!m->Figures.Ok) {
              std::cout << (m == &desktop ? "desktop" : "wt-report") << " failed ("
                        << o.Scale.Employees[i] << " employees, kind " << kind << ", level "
                        << level << "): " << m->Figures.Error << "\n";
              status = 1;
            }
          }
          if (!desktop.Figures.Ok || !engine.Figures.Ok) continue;
          const double extra = desktop.Figures.Seconds - engine.Figures.Seconds;
          const double perLine = level == 0 && desktop.Figures.Lines > 0 && extra > 0
                                     ? 1e6 * extra / static_cast<double>(desktop.Figures.Lines)
                                     : -1;
          std::snprintf(line, sizeof line,
                        "%9s %4d %5d %9.2f %9.2f %6.2f %7.0f MB %7.0f MB %9s %10s %8s\n",
                        Grouped(o.Scale.Employees[i]).c_str(), kind, level, desktop.Figures.Seconds,
                        engine.Figures.Seconds, desktop.Figures.Seconds / engine.Figures.Seconds,
                        desktop.PeakMb, engine.PeakMb, Grouped(desktop.Figures.Rows).c_str(),
                        Grouped(desktop.Figures.Lines).c_str(), Fixed(perLine, 2).c_str());
          std::cout << line;
          if (desktop.Figures.Rows != engine.Figures.Rows)
            std::cout << "  the desktop made " << desktop.Figures.Rows << " rows, wt-report "
                      << engine.Figures.Rows << "\n";
          std::cout.flush();
        }
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "bench_desktop_scale: " << e.what() << "\n";
    status = 1;
  }
  for (benchscale::TServerProcess& server : servers) benchscale::StopServer(server);
  return status;
}
