// Report speed at scale: generated organisations of several sizes (1,000, 3,000 and 10,000
// employees over a month by default), each served by the stand-in server in a process of its own
// on loopback; the summary (kind 0) and the day rows (kind 2) run over the whole organisation and
// period as wt-report runs them. For every run it prints the time of each phase (wall, the
// server's CPU in it, the client's CPU and the instructions of the report's thread), one plain
// pass over the same pass rows in the same run against the calculation, the memory the pass table
// holds per row, and at the end the client's time per pass row for each size.
//
//   bench_report_scale [--cache DIR] [--employees N,N,...] [--days N] [--kinds K,K,...]
//                      [--repeat N] [--option NAME=VALUE]...
//
// The organisations are kept in the cache folder (by default report-scale under the system's
// temporary folder), so reruns skip the generation.
#include <fcntl.h>
#include <linux/perf_event.h>
#include <malloc.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/scale/ScaleServers.h"
#include "client/UQMemPool.h"
#include "client/UQTable.h"
#include "platform/DateTime.h"
#include "platform/ToolArguments.h"
#include "reports/Report.h"
#include "reports/ReportColumns.h"
#include "wtreport/ReportRunner.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TOptions {
  benchscale::TScaleArguments Scale;
  std::vector<std::string> Options = {"TardinessThreshold=5", "OvertimeThreshold=30"};
};

const std::string kUsage =
    "usage: bench_report_scale [--cache DIR] [--employees N,N,...] [--days N] [--kinds K,K,...]\n"
    "                          [--repeat N] [--option NAME=VALUE]...\n" +
    std::string(benchscale::kScaleUsage) +
    "  --option         a wt-report option for every run (default TardinessThreshold=5 and\n"
    "                   OvertimeThreshold=30; the others keep the program's first-start values)\n";

bool ParseOptions(int argc, char** argv, TOptions& o, std::string& error) {
  bool ownOptions = false;
  for (int i = 1; i < argc && error.empty(); ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      break;
    }
    const std::string_view value = argv[++i];
    if (benchscale::TakeScaleArgument(arg, value, o.Scale, error)) continue;
    if (arg == "--option") {
      if (!ownOptions) o.Options.clear();
      ownOptions = true;
      o.Options.emplace_back(value);
    } else {
      error = "unknown argument " + std::string(arg);
    }
  }
  return error.empty();
}

using benchscale::Fixed;
using benchscale::Grouped;
using benchscale::ProcessCpuSeconds;
using benchscale::TServerProcess;

// ---------------------------------------------------------------------------------------------
// Samples

// Instructions of the calling thread, where the system lets us count them.
class TInstructionCounter {
 public:
  TInstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    if (fd_ < 0) {
      attr.exclude_kernel = 1;  // a system that allows user counts only
      fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
      userOnly_ = fd_ >= 0;
    }
  }
  ~TInstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  // -1 when they cannot be counted.
  double Read() const {
    uint64_t n = 0;
    if (fd_ < 0 || read(fd_, &n, sizeof n) != sizeof n) return -1;
    return static_cast<double>(n);
  }
  bool Available() const { return fd_ >= 0; }
  bool UserOnly() const { return userOnly_; }

 private:
  int fd_ = -1;
  bool userOnly_ = false;
};

double ThreadCpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the heap and the chunks of the in-memory tables hold.
double HeldBytes() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<double>(heap.uordblks + heap.hblkhd + client::MappedChunkBytes());
}

struct TSample {
  double Wall = 0;          // seconds
  double ClientCpu = 0;     // every thread of this process
  double ThreadCpu = 0;     // the report's thread
  double Instructions = 0;  // of the report's thread; -1 when not counted
  double ServerCpu = 0;     // every thread of the server's process
  double Held = 0;          // bytes

  static TSample Take(const TInstructionCounter& counter, pid_t server) {
    TSample s;
    s.Instructions = counter.Read();
    s.ThreadCpu = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    s.ClientCpu = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    s.ServerCpu = ProcessCpuSeconds(server);
    s.Held = HeldBytes();
    s.Wall = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    return s;
  }
};

// The difference of two samples.
struct TSpan {
  double Wall = 0, ClientCpu = 0, ThreadCpu = 0, Instructions = -1, ServerCpu = 0;

  static TSpan Between(const TSample& a, const TSample& b) {
    TSpan d;
    d.Wall = b.Wall - a.Wall;
    d.ClientCpu = b.ClientCpu - a.ClientCpu;
    d.ThreadCpu = b.ThreadCpu - a.ThreadCpu;
    d.Instructions = a.Instructions < 0 ? -1 : b.Instructions - a.Instructions;
    d.ServerCpu = b.ServerCpu - a.ServerCpu;
    return d;
  }
  TSpan& operator+=(const TSpan& o) {
    Wall += o.Wall;
    ClientCpu += o.ClientCpu;
    ThreadCpu += o.ThreadCpu;
    Instructions = Instructions < 0 || o.Instructions < 0 ? -1 : Instructions + o.Instructions;
    ServerCpu += o.ServerCpu;
    return *this;
  }
};

// ---------------------------------------------------------------------------------------------
// One run

enum TPhase { kFetch, kPositions, kReasons, kCalculation, kPhaseCount };
constexpr const char* kPhaseNames[kPhaseCount] = {"fetch/decode", "positions", "reasons",
                                                  "calculation"};

struct TRunFigures {
  bool Ok = false;
  std::string Log;
  TSpan Phases[kPhaseCount];
  TSpan Client;  // the four phases
  TSpan PlainPass;
  int64_t PassRows = 0;
  double TableBytes = 0;
};

constexpr int kPlainPassWalks = 3;

// One walk of the pass table from its first row to its last, reading the fields the report reads
// of each pass: whom and which day it indexes by, the zone and the time it pairs. The least any
// calculation over these rows must do.
double PlainPass(platform::TDataSet& passes) {
  const platform::TField& person = passes.FieldByName(std::string(reports::col::kHozOrgan));
  const platform::TField& day = passes.FieldByName(std::string(reports::col::kData));
  const platform::TField& zone = passes.FieldByName(std::string(reports::col::kAccessZoneIndex));
  const platform::TField& time = passes.FieldByName(std::string(reports::col::kTimeVal));
  double sum = 0;
  for (passes.First(); !passes.Eof(); passes.Next())
    sum += person.AsInteger() + day.AsDateTime() + zone.AsInteger() + time.AsDateTime();
  return sum;
}

TRunFigures RunKind(const TOptions& o, const TServerProcess& server, int kind) {
  const std::string last = platform::DateArgument(benchscale::FirstDay() + o.Scale.Days - 1);
  std::vector<std::string> args = {"--server", "127.0.0.1:" + std::to_string(server.Port),
                                   "--kind",   std::to_string(kind),
                                   "--from",   platform::DateArgument(benchscale::FirstDay()),
                                   "--to",     last};
  for (const std::string& option : o.Options) {
    args.emplace_back("--option");
    args.push_back(option);
  }
  const std::vector<std::string_view> views(args.begin(), args.end());
  wtreport::TRunOptions runOptions;
  std::string error;
  if (!wtreport::ParseArguments(views, runOptions, error)) throw std::runtime_error(error);

  TInstructionCounter counter;
  std::map<wtreport::TRunMark, TSample> marks;
  TSample plainFrom, plainTo;
  TRunFigures figures;
  wtreport::TRunHooks hooks;
  hooks.OnMark = [&](wtreport::TRunMark mark, reports::TReport& report) {
    marks[mark] = TSample::Take(counter, server.Pid);
    if (mark != wtreport::TRunMark::Window || !report.PassEvents) return;
    figures.PassRows = report.PassEvents->RecordCount();
    // The fastest of three walks: one walk is short enough for a busy machine to stretch it.
    std::optional<TSpan> fastest;
    plainFrom = TSample::Take(counter, server.Pid);
    for (int walk = 0; walk < kPlainPassWalks; ++walk) {
      const TSample from = TSample::Take(counter, server.Pid);
      volatile double sink = PlainPass(*report.PassEvents);
      (void)sink;
      const TSpan span = TSpan::Between(from, TSample::Take(counter, server.Pid));
      if (!fastest || span.ThreadCpu < fastest->ThreadCpu) fastest = span;
    }
    plainTo = TSample::Take(counter, server.Pid);
    figures.PlainPass = *fastest;
  };
  std::ostringstream log;
  figures.Ok = wtreport::Run(runOptions, log, hooks) == wtreport::kExitOk;
  figures.Log = log.str();
  using M = wtreport::TRunMark;
  if (!figures.Ok || !marks.contains(M::Start) || !marks.contains(M::Window) ||
      !marks.contains(M::End)) {
    figures.Ok = false;
    return figures;
  }
  const TSample& start = marks[M::Start];
  const TSample& window = marks[M::Window];
  const TSample& reasons = marks.contains(M::Reasons) ? marks[M::Reasons] : window;
  const TSample& positions = marks.contains(M::Positions) ? marks[M::Positions] : reasons;
  figures.Phases[kFetch] = TSpan::Between(start, positions);
  figures.Phases[kPositions] = TSpan::Between(positions, reasons);
  figures.Phases[kReasons] = TSpan::Between(reasons, window);
  // The plain pass is taken out: it is not the report's work.
  figures.Phases[kCalculation] = TSpan::Between(window, plainFrom);
  figures.Phases[kCalculation] += TSpan::Between(plainTo, marks[M::End]);
  for (const TSpan& phase : figures.Phases) figures.Client += phase;
  // Nothing but the pass table is kept from the start of the fetch to its end.
  figures.TableBytes = positions.Held - start.Held;
  return figures;
}

// The lines of wt-report's log that say what the run made.
void PrintRunLog(const std::string& log) {
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("report:") || line.starts_with("messages:") ||
        line.starts_with("result:") || line.starts_with("wt-report:"))
      std::cout << "  " << line << "\n";
  }
}

void PrintRun(const TRunFigures& f) {
  std::cout << "  phase            wall s  server cpu s  client cpu s  report thread s  "
               "instructions G\n";
  const auto row = [](const char* name, const TSpan& s, bool server) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "  %-15s %7.3f %13s %13.3f %16.3f %15s\n", name, s.Wall,
                  server ? Fixed(s.ServerCpu, 3).c_str() : "", s.ClientCpu, s.ThreadCpu,
                  Fixed(s.Instructions * 1e-9, 3).c_str());
    std::cout << buf;
  };
  for (int p = 0; p < kPhaseCount; ++p) row(kPhaseNames[p], f.Phases[p], true);
  row("client total", f.Client, true);
  row("plain pass", f.PlainPass, false);
  const TSpan& calc = f.Phases[kCalculation];
  std::cout << "  calculation / plain pass: " << Fixed(calc.ThreadCpu / f.PlainPass.ThreadCpu, 1)
            << " by CPU time";
  if (calc.Instructions >= 0 && f.PlainPass.Instructions > 0)
    std::cout << ", " << Fixed(calc.Instructions / f.PlainPass.Instructions, 1)
              << " by instructions";
  std::cout << "\n";
  const TSpan& fetch = f.Phases[kFetch];
  std::cout << "  server's share of the fetch: " << Fixed(100 * fetch.ServerCpu / fetch.Wall, 0)
            << "% of its wall time\n";
  if (f.PassRows > 0) {
    std::cout << "  pass table: " << Grouped(static_cast<int64_t>(f.TableBytes)) << " bytes held, "
              << Fixed(f.TableBytes / static_cast<double>(f.PassRows), 1) << " bytes per row\n";
    std::cout << "  per pass row: client CPU "
              << Fixed(1e9 * f.Client.ClientCpu / static_cast<double>(f.PassRows), 0)
              << " ns, instructions of the report's thread "
              << Fixed(f.Client.Instructions / static_cast<double>(f.PassRows), 0) << "\n";
  }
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
    std::cerr << "bench_report_scale: " << error << "\n" << kUsage;
    return 2;
  }

  std::vector<TServerProcess> servers;
  int status = 0;
  try {
    // Every organisation and its server first: the servers are forked before the client starts
    // any thread.
    std::vector<fs::path> databases;
    for (int employees : o.Scale.Employees) databases.push_back(benchscale::Organisation(o.Scale.Cache, employees, o.Scale.Days));
    for (const fs::path& database : databases) servers.push_back(benchscale::StartServer(database, servers));

    TInstructionCounter probe;
    std::cout << "client time: CPU of every client thread; the server runs in a process of its "
                 "own and its CPU is shown apart.\n"
              << "instructions: " << (probe.Available() ? "" : "not counted on this system")
              << (probe.UserOnly() ? "the report's thread, user mode only" : "")
              << (probe.Available() && !probe.UserOnly() ? "the report's thread" : "") << "\n";

    // Client CPU per pass row, by size and kind, for the summary.
    std::map<std::pair<int, int>, TRunFigures> best;
    for (size_t i = 0; i < o.Scale.Employees.size(); ++i) {
      std::cout << "\n== " << Grouped(o.Scale.Employees[i]) << " employees x " << o.Scale.Days << " days ("
                << databases[i].string() << ")\n";
      for (int kind : o.Scale.Kinds) {
        std::optional<TRunFigures> fastest;
        for (int r = 0; r < o.Scale.Repeat; ++r) {
          TRunFigures f = RunKind(o, servers[i], kind);
          if (!f.Ok) {
            std::cout << "kind " << kind << " failed:\n" << f.Log;
            status = 1;
            break;
          }
          if (!fastest || f.Client.ClientCpu < fastest->Client.ClientCpu) fastest = std::move(f);
        }
        if (!fastest) continue;
        std::cout << "\nkind " << kind << ":\n";
        PrintRunLog(fastest->Log);
        std::cout << "  pass rows: " << Grouped(fastest->PassRows) << "\n";
        PrintRun(*fastest);
        std::cout.flush();
        best[{o.Scale.Employees[i], kind}] = std::move(*fastest);
      }
    }

    std::cout << "\n== client CPU per pass row (ns) and in all (s), by size\n";
    std::cout << "  employees   pass rows";
    for (int kind : o.Scale.Kinds) std::cout << "      kind " << kind << " ns         s";
    std::cout << "\n";
    for (int employees : o.Scale.Employees) {
      char buf[64];
      const auto any = best.find({employees, o.Scale.Kinds.front()});
      std::snprintf(buf, sizeof buf, "  %9s %11s", Grouped(employees).c_str(),
                    any == best.end() ? "-" : Grouped(any->second.PassRows).c_str());
      std::cout << buf;
      for (int kind : o.Scale.Kinds) {
        const auto it = best.find({employees, kind});
        if (it == best.end() || it->second.PassRows == 0) {
          std::cout << "               -         -";
          continue;
        }
        const TRunFigures& f = it->second;
        std::snprintf(buf, sizeof buf, " %16.0f %9.3f",
                      1e9 * f.Client.ClientCpu / static_cast<double>(f.PassRows),
                      f.Client.ClientCpu);
        std::cout << buf;
      }
      std::cout << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << "bench_report_scale: " << e.what() << "\n";
    status = 1;
  }
  for (TServerProcess& server : servers) benchscale::StopServer(server);
  return status;
}
