#pragma once
// What the scale benchmarks share: generated organisations kept in a cache folder, and the
// stand-in server on one of them in a process of its own, so that its work shows neither in the
// measured process's CPU time nor in its memory.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace benchscale {

// The first day of every generated organisation's pass log.
platform::TDateTime FirstDay();

// "yyyy-mm-dd" of a date, as the report runner takes it.
std::string IsoDate(platform::TDateTime date);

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
