#pragma once
// Small organisations made at random from a seed, for checking what every report run must keep
// whatever the data: a few zones and time windows (day, split-day and night schedules, a night
// as two intervals and as one interval over midnight, round the clock, intervals at random),
// calendars with holidays and moved days (and now and then none at all), groups of one to three
// zones, 1-20 employees with a free work plan or the over-midnight ban now and then, a log of
// passes with real days, random walks, passes at 00:00:00 and 23:59:59, repeated and refused
// passes, people inside at the start of the period, reasons of every state, and every option
// of a run at random. The same seed gives the same organisation on every platform.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace randomorg {

using platform::TDateTime;

// Random numbers with our own range mapping: the standard distributions differ between library
// versions, and a seed must replay the same organisation everywhere.
class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  // lo..hi, both included.
  int Uniform(int lo, int hi) {
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return lo + static_cast<int>((static_cast<uint64_t>(gen_()) * range) >> 32);
  }
  // True with a probability of percent / 100.
  bool Chance(int percent) { return Uniform(0, 99) < percent; }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937 gen_;
};

// The options of a run, as the launch hands them to a report.
struct TRunSettings {
  int32_t TardinessThreshold = 0;
  int32_t OvertimeThreshold = 0;
  bool AllowFreeWorkPlan = false;
  uint8_t OverDayForbidMode = 0;
  bool CalcOverTimes = false;
  bool CalcTardiness = false;
  int32_t SoftAbsencesMethod = 0;
  int32_t SmokeTime = 0;
  int32_t AbsenesCalcMethod = 1;
  bool IncludeOvertimeInAll = true;
  bool NotDinnerAsUptime = false;
  int32_t MaximumHoursAllowed = 24;
  int32_t BackDays = 1;
  uint8_t MessagesLevel = 2;
  bool FullDetail = false;

  std::string Text() const;
};

// Whom a run takes: everybody, a department's staff, or employees chosen by hand.
struct TSelection {
  bool Whole = true;
  int32_t Department = -1;         // a whole department, or -1
  std::vector<int32_t> Employees;  // chosen by hand (when not Whole)
};

struct TOrganisation {
  std::vector<std::string> Sql;  // the statements that fill the database, in order
  TDateTime From = 0;            // the first and the last day of the period
  TDateTime To = 0;
  TDateTime OneDay = 0;  // the day of the one-day kind
  TRunSettings Settings;
  TSelection Selection;
};

// The organisation of the seed; its statements fill a database with the stand-in server's schema.
TOrganisation MakeOrganisation(uint32_t seed);

}  // namespace randomorg
