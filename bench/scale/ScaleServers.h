#pragma once
// What the scale benchmarks share: generated organisations kept in a cache folder, and the
// stand-in server on one of them in a process of its own, so that its work shows neither in the
// measured process's CPU time nor in its memory.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace benchscale {

// The arguments both scale benchmarks take: where the organisations are kept, their sizes, the
// days of their logs, the report kinds run over them and the runs of each.
struct TScaleArguments {
  std::filesystem::path Cache = std::filesystem::temp_directory_path() / "report-scale";
  std::vector<int> Employees = {1000, 3000, 10000};
  int Days = 31;
  std::vector<int> Kinds = {0, 2};
  int Repeat = 1;
};
// Their lines of a usage text.
extern const std::string_view kScaleUsage;
// Takes one of those arguments with its value: false when arg is none of them; error names a bad
// value.
bool TakeScaleArgument(std::string_view arg, std::string_view value, TScaleArguments& a,
                       std::string& error);
// "N,N,..." of whole numbers within lo..hi.
bool ParseNumberList(std::string_view text, int64_t lo, int64_t hi, std::vector<int>& out);

// The first day of every generated organisation's pass log.
platform::TDateTime FirstDay();

// The organisation of that many employees with a log of that many days, generated into the cache
// folder when it is not there yet (and announced on standard output).
std::filesystem::path Organisation(const std::filesystem::path& cache, int employees, int days);

// A copy of that organisation beside it whose server lets a program in without an operator's
// login: a logged-in operator sees the employees of the operator's company only, while wt-report
// takes everybody, so the desktop and wt-report run one report over the same people this way.
std::filesystem::path OrganisationWithoutLogin(const std::filesystem::path& cache, int employees,
                                               int days);

struct TServerProcess {
  pid_t Pid = -1;
  uint16_t Port = 0;
  int Hold = -1;  // the child serves until this pipe closes
};

// Forks a server on the database. The servers already started are passed so that the new child
// lets go of their hold pipes: each server then ends when the caller closes its own. Fork them
// before the calling process starts any thread. Throws when the server does not start.
TServerProcess StartServer(const std::filesystem::path& database,
                           const std::vector<TServerProcess>& others);
void StopServer(TServerProcess& server);

// CPU time of every thread of a process, in seconds.
double ProcessCpuSeconds(pid_t pid);

// Digits in groups of three: 1,234,567.
std::string Grouped(int64_t n);
// A number with that many decimals, or "-" for a negative one (not measured).
std::string Fixed(double value, int decimals);

}  // namespace benchscale
