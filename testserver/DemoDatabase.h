#pragma once
// A demo organisation for the stand-in server: departments, access groups with zones, time
// windows with real calendars, operators, employees and a log of passes with what real logs hold
// (late arrivals, early leavings, smoke breaks, overnight stays, forgotten exits, passes into
// zones without rights, events the program does not read) plus absence reasons.
//
// The same options give the same database, byte for byte in every table, on every platform: the
// random numbers come from std::mt19937 with our own range mapping (the standard distributions
// differ between library versions).
//
// The organisation:
//   zones (AccessZone ID / "Index"): 101/1 "Офис", 102/2 "Склад", 103/3 "Цех", 104/4 "Серверная"
//   time windows ("TIME.DB"):
//     1 five-day week 09:00-13:00 and 14:00-18:00 (lunch break), public holidays day type 15
//     2 night shifts 20:00-08:00 on a four-day roster (day types 1 start, 2 end and start,
//       3 end, 4 off), holiday work allowed
//     3 five-day week 08:00-17:00 and Saturday 09:00-14:00, public holidays day type 15
//     4 round the clock, holiday work allowed
//     5 a window without intervals (the program leaves it out)
//   groups: 1 administrators (the program gives it no zones), 2 office, 3 warehouse,
//     4 security (every zone), 5 IT (office and server room), 6 workshop
//   departments 1-7; the seventh has no group: its staff work a free plan
//   operators (PMARK, password credentials): "admin" full rights, "kadry" restricted and
//     difference-coded, "sklad" expired; SYSPARAM 201 is 0, so the program asks for a password
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

struct sqlite3;

namespace testserver {

struct DemoOptions {
  uint32_t Seed = 1;
  int Employees = 50;       // at least 1
  int Days = 31;            // days of pass log, at least 1
  platform::TDateTime From = 0;  // the first day of the log (its date part is used)
};

// Rows written per table.
struct DemoSummary {
  int Employees = 0;
  int Departments = 0;
  int Groups = 0;
  int TimeWindows = 0;
  int Intervals = 0;
  int Credentials = 0;
  int64_t Passes = 0;  // every row of pLogData, the noise included
  int64_t Reasons = 0;
};

// Passwords of the demo operators.
inline constexpr std::string_view kDemoAdminPassword = "admin";
inline constexpr std::string_view kDemoRestrictedPassword = "kadry";
inline constexpr std::string_view kDemoExpiredPassword = "sklad";

// Day type (1..16) of each of the 384 calendar slots of a time window (slot = (month - 1) * 32 +
// day - 1), for the year the log starts in.
std::array<uint8_t, 384> DemoCalendar(int windowId, int year);
// The 192 CALENDAR bytes of day types: the low four bits of byte j hold slot 2j, the high four
// bits slot 2j + 1, each as the day type minus one.
std::vector<uint8_t> EncodeCalendar(const std::array<uint8_t, 384>& dayTypes);

// Creates the schema in an empty database and fills it. Throws std::runtime_error with the
// SQLite message on failure (the transaction is then rolled back).
DemoSummary GenerateDemoDatabase(sqlite3* db, const DemoOptions& options);

// A period of whole days, first and last day included (dates without time).
struct DemoPeriod {
  platform::TDateTime From = 0;
  platform::TDateTime To = 0;
  friend bool operator==(const DemoPeriod&, const DemoPeriod&) = default;
};

// The first and the last day of the pass log; nullopt when it is empty. Throws std::runtime_error
// with the SQLite message on failure.
std::optional<DemoPeriod> PassLogDays(sqlite3* db);

// The period a first report over a log of these days shows data for: the last calendar month
// the log covers whole, or all of its days when it covers none.
DemoPeriod LastWholeMonth(const DemoPeriod& log);

// Writes a new database file. An existing file is never replaced: that is an error, as is any
// failure, and a failed run leaves no file behind. Throws std::runtime_error.
DemoSummary WriteDemoDatabase(const std::string& path, const DemoOptions& options);

}  // namespace testserver
