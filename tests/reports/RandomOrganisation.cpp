/*
 * Builds a random organisation from a seed as a list of SQL INSERT statements, plus the period,
 * the run options and the selection of a report run. Maker::Make fills these in a fixed order:
 * settings, zones, windows, groups, employees, passes, reasons. Every step draws from the one Rng,
 * so moving a call or adding a draw changes everything after it for the same seed. Groups reads
 * windowCount_ from Windows, Employees reads groupZones_ from Groups, and Passes and Reasons walk
 * staff_ from Employees. Passes keeps track of the zone the log puts each person in, so each day's
 * steps start from whether the person was left inside.
 */
#include "RandomOrganisation.h"

#include <cstdio>
#include <utility>

#include "resources/ServerDatabase.h"

namespace randomorg {

namespace {

namespace db = res::serverdb;

// Pads to at least two digits, so 7 gives "07" and 123 stays "123".
std::string Two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Gives year-month-day with a zero-padded month and day, for example "2026-03-09".
std::string DateText(TDateTime date) {
  int y = 0, m = 0, d = 0;
  platform::DecodeDate(date, y, m, d);
  return std::to_string(y) + "-" + Two(m) + "-" + Two(d);
}

// A time of day from its second, with milliseconds.
std::string TimeText(int second, int msec = 0) {
  char buf[48];
  // Hours are not wrapped: 45296 gives "12:34:56.000", but 86400 would give "24:00:00.000".
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", second / 3600, second / 60 % 60,
                second % 60, msec);
  return buf;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Joins rows "(...)" into one INSERT statement; none when there is no row.
void AddInsert(std::vector<std::string>& sql, const std::string& head,
               const std::vector<std::string>& rows) {
  if (rows.empty()) return;
  std::string statement = head + " VALUES ";
  // Rows are joined by ",\n", so rows "(a)" and "(b)" give "head VALUES (a),\n(b)".
  for (size_t i = 0; i < rows.size(); ++i) statement += (i ? ",\n" : "") + rows[i];
  sql.push_back(statement);
}

// One interval of a window: minutes and the DAYS mask.
struct Interval {
  // start and finish are minutes of the day, 0..1439. A finish below its start is a span over
  // midnight.
  int start, finish, days;
};

constexpr int kZones = 4;  // zone indexes 1..4 ("Index" 0 is the outside world)

class Maker {
 public:
  explicit Maker(uint32_t seed) : rng_(seed) {}

  // firstDay keeps From within 2026. To lies 0..39 days after From, and OneDay falls between them,
  // both ends included.
  TOrganisation Make() {
    const int firstDay = rng_.Uniform(0, 364);
    org_.From = platform::EncodeDate(2026, 1, 1) + firstDay;
    org_.To = org_.From + rng_.Uniform(1, 40) - 1;
    org_.OneDay = org_.From + rng_.Uniform(0, static_cast<int>(org_.To - org_.From));
    Settings();
    Zones();
    Windows();
    Groups();
    Employees();
    Passes();
    Reasons();
    return org_;
  }

 private:
  // Each option takes its draws in this order. MaximumHoursAllowed is 0..12 one time in five,
  // otherwise 12..72.
  void Settings() {
    TRunSettings& s = org_.Settings;
    s.TardinessThreshold = rng_.Chance(50) ? 0 : rng_.Uniform(0, 30);
    s.OvertimeThreshold = rng_.Chance(50) ? 0 : rng_.Uniform(0, 90);
    s.AllowFreeWorkPlan = rng_.Chance(50);
    s.OverDayForbidMode = static_cast<uint8_t>(rng_.Uniform(0, 3));
    s.CalcOverTimes = rng_.Chance(50);
    s.CalcTardiness = rng_.Chance(50);
    s.SoftAbsencesMethod = rng_.Uniform(-1, 4);
    s.SmokeTime = rng_.Uniform(0, 30);
    s.AbsenesCalcMethod = rng_.Uniform(0, 1);
    s.IncludeOvertimeInAll = rng_.Chance(50);
    s.NotDinnerAsUptime = rng_.Chance(50);
    s.MaximumHoursAllowed = rng_.Chance(20) ? rng_.Uniform(0, 12) : rng_.Uniform(12, 72);
    s.BackDays = rng_.Uniform(1, 5);
    s.MessagesLevel = static_cast<uint8_t>(rng_.Uniform(0, 2));
    s.FullDetail = rng_.Chance(50);
  }

  void Zones() {
    std::vector<std::string> rows;
    // The outside world has a row of its own now and then, so that a group may list it.
    rows.push_back("(100, 'Улица', 0)");
    // Zone z gets row ID 100+z and Index z. Groups grants zones by these IDs, so ID 100 stands for
    // Index 0.
    for (int z = 1; z <= kZones; ++z)
      rows.push_back("(" + std::to_string(100 + z) + ", 'Зона " + std::to_string(z) + "', " +
                     std::to_string(z) + ")");
    AddInsert(org_.Sql, R"(INSERT INTO "AccessZone" ("ID", "Name", "Index"))", rows);
    // Door 9 is not in the door list: its passes count for the positions only.
    org_.Sql.push_back(R"(INSERT INTO "Doors" ("Index", "Name") VALUES (1, 'Проходная'))");
  }

  // The holiday flag is drawn before the shape of the mask, and it is ORed into whichever mask
  // comes out.
  int Days() {
    const int holiday = rng_.Chance(50) ? db::kDaysHolidayWork : 0;
    switch (rng_.Uniform(0, 3)) {
      case 0:
        return 0x1F | holiday;  // Monday to Friday
      case 1:
        return 0x7F | holiday;  // every weekday
      case 2:
        return rng_.Uniform(0, 0x7F) | holiday;
      default:
        return rng_.Uniform(0, 0x3FFF) | holiday;  // roster bits 8..14 too
    }
  }

  // Seven shapes of a window, all in minutes. Case 0 with 8 h and 15 gives a start of 495, and
  // with 6 hours a finish of 855.
  std::vector<Interval> Schedule() {
    const int h = 60;
    switch (rng_.Uniform(0, 6)) {
      case 0: {  // a day
        const int start = rng_.Uniform(6, 10) * h + rng_.Pick(std::vector<int>{0, 15, 30});
        return {{start, start + rng_.Uniform(4, 10) * h, Days()}};
      }
      case 1: {  // a split day
        // Both halves share one mask so they apply on the same days. Case 4 draws a mask for each
        // interval.
        const int days = Days();
        const int start = rng_.Uniform(7, 9) * h;
        const int lunch = start + rng_.Uniform(3, 5) * h;
        const int back = lunch + rng_.Pick(std::vector<int>{30, 45, 60});
        return {{start, lunch, days}, {back, back + rng_.Uniform(3, 5) * h, days}};
      }
      case 2: {  // a night as two intervals
        const int days = Days();
        return {{0, rng_.Uniform(5, 8) * h, days}, {rng_.Uniform(19, 22) * h, 23 * h + 59, days}};
      }
      case 3:  // a night as one interval over midnight
        // The finish is smaller than the start, for example 1260 to 360.
        return {{rng_.Uniform(19, 22) * h, rng_.Uniform(5, 8) * h, Days()}};
      case 4:  // a morning and a night in one window
        return {{8 * h, 12 * h, Days()}, {22 * h, 6 * h, Days()}};
      case 5:  // round the clock
        return {{0, 23 * h + 59, Days()}};
      default: {  // anything
        std::vector<Interval> any;
        for (int n = rng_.Uniform(1, 3); n > 0; --n)
          any.push_back({rng_.Uniform(0, 1439), rng_.Uniform(0, 1439), Days()});
        // Only the starts are ordered. Finishes are random, so these intervals may overlap or wrap
        // past midnight.
        std::sort(any.begin(), any.end(),
                  [](const Interval& a, const Interval& b) { return a.start < b.start; });
        return any;
      }
    }
  }

  // 384 day types: mostly by the weekday, holidays, and days that take another day's rule.
  std::string Calendar() {
    // About 84% weekday types, 8% holidays, and the rest a type drawn from 1..14.
    std::vector<int> types(384);
    for (int& t : types) {
      const int roll = rng_.Uniform(0, 99);
      t = roll < 84 ? db::kDayTypeWeekday : roll < 92 ? db::kDayTypeHoliday : rng_.Uniform(1, 14);
    }
    std::string hex = "X'";
    static const char* digits = "0123456789ABCDEF";
    for (int j = 0; j < db::kCalendarBytes; ++j) {
      // Two day types go into each byte, each stored minus one, the first in the low nibble. Types
      // 3 and 5 give 0x42, written "42". This reads 2*kCalendarBytes types, so that constant must
      // stay at most 192.
      const int byte = ((types[2 * j] - 1) & 0x0F) | (((types[2 * j + 1] - 1) & 0x0F) << 4);
      hex += digits[byte >> 4];
      hex += digits[byte & 0x0F];
    }
    return hex + "'";
  }

  void Windows() {
    std::vector<std::string> windows, intervals;
    const int count = rng_.Uniform(1, 4);
    for (int id = 1; id <= count; ++id) {
      // About one window in twelve or so (8%) has no calendar at all.
      const std::string calendar = rng_.Chance(8) ? "NULL" : Calendar();
      windows.push_back("(" + std::to_string(id) + ", 'Окно " + std::to_string(id) + "', " +
                        calendar + ")");
      // Intervals are numbered from 1 within each window. Minutes times 60 make TimeText print
      // "HH:MM:00.000".
      int num = 1;
      for (const Interval& i : Schedule())
        intervals.push_back("(" + std::to_string(id) + ", " + std::to_string(num++) + ", " +
                            Quoted(TimeText(i.start * 60)) + ", " +
                            Quoted(TimeText(i.finish * 60)) + ", " + std::to_string(i.days) + ")");
    }
    // Groups reads this to pick window IDs, so Windows must run first.
    windowCount_ = count;
    AddInsert(org_.Sql, R"(INSERT INTO "TIME.DB" ("ID", "NAME", "CALENDAR"))", windows);
    AddInsert(org_.Sql, R"(INSERT INTO "TIMECONT" ("TIMEID", "NUM", "START", "FINISH", "DAYS"))",
              intervals);
  }

  void Groups() {
    std::vector<std::string> groups, grants;
    const int count = rng_.Uniform(1, 3);
    for (int k = 0; k < count; ++k) {
      const int id = k + 2;  // group 1 never gets zones
      groups.push_back("(" + std::to_string(id) + ", 'Группа " + std::to_string(id) + "')");
      std::vector<int> zones;
      // Duplicates are dropped, so a group ends with one to n distinct zones from 1..kZones, and
      // always at least one.
      for (int n = rng_.Uniform(1, 3); n > 0; --n) {
        const int z = rng_.Uniform(1, kZones);
        if (std::find(zones.begin(), zones.end(), z) == zones.end()) zones.push_back(z);
      }
      if (rng_.Chance(15)) zones.push_back(0);  // the outside world listed among its zones
      for (int z : zones) {
        // Now and then a zone governed by a window that does not exist.
        const int window = rng_.Chance(5) ? 99 : rng_.Uniform(1, windowCount_);
        // The grant names the zone by its row ID 100+z, so zone 0 refers to row 100.
        grants.push_back("(" + std::to_string(id) + ", " + std::to_string(window) + ", 1, " +
                         std::to_string(100 + z) + ")");
      }
      // Entry k belongs to group ID k+2. Employees relies on this when it writes SCHEDULE.
      groupZones_.push_back(zones);
    }
    AddInsert(org_.Sql, R"(INSERT INTO "Groups" ("ID", "NAME"))", groups);
    AddInsert(org_.Sql, R"(INSERT INTO "GrAccess" ("GroupID", "TimeID", "Type", "DoorID"))",
              grants);
    // Both departments have no group. Employees draws their SECTION from these two IDs.
    org_.Sql.push_back(
        R"(INSERT INTO "PDIVISION" ("ID", "NAME", "GROUPID") VALUES (1, 'Цех', NULL), (2, 'Склад', NULL))");
  }

  void Employees() {
    std::vector<std::string> rows;
    const int count = rng_.Uniform(1, 20);
    for (int id = 1; id <= count; ++id) {
      // The index into groupZones_, written to SCHEDULE as group+2 so it matches the IDs from
      // Groups.
      const int group = rng_.Uniform(0, static_cast<int>(groupZones_.size()) - 1);
      int spack = 0;
      if (rng_.Chance(15)) spack |= db::kSpackFreeWorkPlan;
      if (rng_.Chance(25)) spack |= db::kSpackOverDayForbidden;
      const int section = rng_.Uniform(1, 2);
      // TABNUMBER is 100+id, and the surname ends with the two-digit id, for example "Работник03".
      rows.push_back("(" + std::to_string(id) + ", " + std::to_string(100 + id) + ", 'Работник" +
                     Two(id) + "', 'Иван', 'Петрович', " + std::to_string(section) + ", " +
                     std::to_string(group + 2) + ", " + std::to_string(spack) + ", 'Фирма')");
      // The person takes the group's zone list, which Passes consults to decide where each pass
      // leaves them.
      staff_.push_back({id, section, groupZones_[static_cast<size_t>(group)]});
    }
    AddInsert(org_.Sql, R"(INSERT INTO "PLIST" ("ID", "TABNUMBER", "NAME", "FIRSTNAME", "MIDNAME",
 "SECTION", "SCHEDULE", "SPACK", "COMPANY"))",
              rows);

    // Six rolls in ten keep the defaults (everybody), two pick a department, and two pick
    // employees by hand.
    TSelection& s = org_.Selection;
    const int roll = rng_.Uniform(0, 9);
    if (roll < 6) return;  // everybody
    if (roll < 8) {
      s.Department = rng_.Uniform(1, 2);
      return;
    }
    s.Whole = false;
    for (const Person& p : staff_)
      if (rng_.Chance(50)) s.Employees.push_back(p.id);
    // staff_ always holds at least one person, so a selection by hand is never empty.
    if (s.Employees.empty()) s.Employees.push_back(staff_.front().id);
  }

  // What a pass does; the zone it names is chosen when it comes, by where the person is then.
  enum class Act { EnterOwn, Exit, MoveOwn, Foreign, Repeat, Noise };
  struct Step {
    int second;
    Act act;
  };
  struct Person {
    int id;
    int section;
    std::vector<int> zones;  // of his group; 0 may be among them
  };

  // Only positive zones count. With none, the result is 0.
  int OwnZone(const Person& p) {
    std::vector<int> inner;
    for (int z : p.zones)
      if (z > 0) inner.push_back(z);
    return inner.empty() ? 0 : rng_.Pick(inner);
  }
  int ForeignZone(const Person& p) {
    // The result is never 0: a zone outside the group's list, or 7.
    std::vector<int> foreign = {7};  // a zone no group has
    for (int z = 1; z <= kZones; ++z)
      if (std::find(p.zones.begin(), p.zones.end(), z) == p.zones.end()) foreign.push_back(z);
    return rng_.Pick(foreign);
  }

  // A second of the day in the given minutes.
  int Second(int fromMinute, int toMinute) {
    // Second(510, 510) gives a second from 30600 to 30659, so every step gets its own second
    // within its minute.
    return rng_.Uniform(fromMinute, toMinute) * 60 + rng_.Uniform(0, 59);
  }

  // inside tells whether the log left the person in a zone at the end of the day before. Styles
  // run as 15% no passes, 45% a working day, 28% a random walk and 12% the edges of the day.
  std::vector<Step> DaySteps(bool inside) {
    std::vector<Step> steps;
    const int style = rng_.Uniform(0, 99);
    if (style < 15) return steps;  // nobody comes
    if (style < 60) {
      // A working day: out after the night when he was in, in for the day, breaks, errands into
      // other zones and foreign ones, home in the evening or not.
      if (inside && rng_.Chance(70)) steps.push_back({Second(240, 540), Act::Exit});
      const int arrive = rng_.Uniform(300, 720);
      // The capped leave keeps every later minute within the day.
      const int leave = std::min(arrive + rng_.Uniform(60, 720), 1439);
      steps.push_back({Second(arrive, arrive), Act::EnterOwn});
      for (int n = rng_.Uniform(0, 3); n > 0; --n) {
        const int out = rng_.Uniform(arrive, leave);
        // A return never goes past leave, so the evening exit comes after every errand.
        const int back = std::min(out + rng_.Uniform(1, 90), leave);
        const Act away = rng_.Pick(std::vector<Act>{Act::Exit, Act::MoveOwn, Act::Foreign});
        steps.push_back({Second(out, out), away});
        steps.push_back({Second(back, back), Act::EnterOwn});
        if (rng_.Chance(10)) steps.push_back({Second(back, leave), Act::Repeat});
      }
      if (rng_.Chance(85)) steps.push_back({Second(leave, leave), Act::Exit});
    } else if (style < 88) {
      // A walk at random through the day.
      for (int n = rng_.Uniform(1, 8); n > 0; --n) {
        const Act act =
            rng_.Pick(std::vector<Act>{Act::EnterOwn, Act::EnterOwn, Act::Exit, Act::Exit,
                                       Act::MoveOwn, Act::Foreign, Act::Repeat});
        steps.push_back({Second(0, 1439), act});
      }
    } else {
      // The edges of the day: at 00:00:00 and at 23:59:59.
      const bool enterFirst = rng_.Chance(50);
      steps.push_back({0, enterFirst ? Act::EnterOwn : Act::Exit});
      if (rng_.Chance(50))
        steps.push_back({Second(300, 1200), enterFirst ? Act::Exit : Act::EnterOwn});
      steps.push_back({86399, enterFirst ? Act::Exit : Act::EnterOwn});
    }
    // One day in four adds one or two noise events anywhere in the day.
    for (int n = rng_.Chance(25) ? rng_.Uniform(1, 2) : 0; n > 0; --n)
      steps.push_back({Second(0, 1439), Act::Noise});
    // The stable sort keeps the order of steps on the same second. The loop below then bumps equal
    // or earlier seconds one past the one before, so 100, 100, 100 become 100, 101, 102. Steps
    // pushed past 86399 are dropped.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.second < b.second; });
    // One pass a second: the log holds one event of a kind per person and instant.
    for (size_t k = 1; k < steps.size(); ++k)
      if (steps[k].second <= steps[k - 1].second) steps[k].second = steps[k - 1].second + 1;
    while (!steps.empty() && steps.back().second > 86399) steps.pop_back();
    return steps;
  }

  void Passes() {
    std::vector<std::string> rows;
    // From before the longest search for positions to a day after the period.
    const TDateTime first = org_.From - 6;
    const TDateTime last = org_.To + 1;
    for (const Person& p : staff_) {
      // This carries over from day to day, so each day's inside flag reflects the previous day's
      // passes.
      int zone = 0;  // where he is by the log
      for (TDateTime day = first; day <= last; day += 1.0) {
        const std::string date = DateText(day);
        for (const Step& step : DaySteps(zone > 0)) {
          // Defaults for an ordinary pass through door 1; each act overrides only what differs.
          int z = 0, mode = db::kModeEntry, event = db::kEventPass, door = 1;
          switch (step.act) {
            case Act::EnterOwn:
              z = OwnZone(p);
              break;
            case Act::Exit:
              z = db::kZoneOutside;
              mode = db::kModeExit;
              break;
            case Act::MoveOwn:
              z = OwnZone(p);
              break;
            case Act::Foreign:
              z = ForeignZone(p);
              break;
            case Act::Repeat:
              // A repeat names the zone the person is already in, or an own zone when outside.
              z = zone > 0 ? zone : OwnZone(p);
              break;
            case Act::Noise:
              // Noise takes any mode 0..3 and events 32..34. Door 9 appears in about 30% of noise
              // events.
              z = rng_.Chance(50) ? db::kZoneNone : OwnZone(p);
              mode = rng_.Pick(std::vector<int>{0, 1, 2, 3});
              event = rng_.Pick(std::vector<int>{32, 33, 34});
              door = rng_.Chance(30) ? 9 : 1;
              break;
          }
          // Only a pass event with a known zone and mode 1 or 2 moves the person, and only into
          // zone 0 or a zone of the group. Foreign zones and other modes leave the tracked zone as
          // it was.
          if (event == db::kEventPass && z != db::kZoneNone && (mode == 1 || mode == 2) &&
              (z == 0 || std::find(p.zones.begin(), p.zones.end(), z) != p.zones.end()))
            zone = z;
          // Sign is NULL in about one pass in five, otherwise a digit 0..9.
          const std::string sign = rng_.Chance(20) ? "NULL" : std::to_string(rng_.Uniform(0, 9));
          // Milliseconds are random within the second, which stays the second the step chose.
          rows.push_back("('" + date + " " + TimeText(step.second, rng_.Uniform(0, 999)) + "', " +
                         std::to_string(p.id) + ", " + std::to_string(door) + ", " +
                         std::to_string(z) + ", " + std::to_string(event) + ", " +
                         std::to_string(mode) + ", " + sign + ", NULL)");
        }
      }
    }
    AddInsert(org_.Sql, R"(INSERT INTO "pLogData" ("TimeVal", "HozOrgan", "DoorIndex",
 "AccessZoneIndex", "Event", "Mode", "Sign", "Remark"))",
              rows);
  }

  void Reasons() {
    std::vector<std::string> rows;
    // The length of the period in whole days, 0..39.
    const int span = static_cast<int>(org_.To - org_.From);
    for (const Person& p : staff_) {
      for (int n = rng_.Chance(50) ? rng_.Uniform(1, 3) : 0; n > 0; --n) {
        // Starts fall from three days before From to one day after To, so some reasons lie partly
        // or wholly outside the period.
        const TDateTime start = org_.From + rng_.Uniform(-3, span + 1);
        const bool oneDay = rng_.Chance(60);
        // Now and then an end before the start, a range that covers nothing.
        const TDateTime end = oneDay ? start : start + rng_.Uniform(-1, 5);
        // Minutes of a time range. Both stay 0 unless this is a one-day reason that draws a range
        // (85%).
        int from = 0, to = 0;
        if (oneDay && rng_.Chance(85)) {
          from = rng_.Uniform(0, 1439);
          // One in ten ranges may end before it starts; the rest last up to 480 minutes, capped at
          // 1439.
          to =
              rng_.Chance(10) ? rng_.Uniform(0, 1439) : std::min(from + rng_.Uniform(0, 480), 1439);
        }
        // n counts down, so a person with three reasons gets "Причина 3" first. GOODTIME is 'True'
        // in 70% of rows and BUTNOTCALC is 1 in 30%.
        rows.push_back("(" + std::to_string(p.id) + ", 'Причина " + std::to_string(n) + "', " +
                       Quoted(DateText(start)) + ", " + Quoted(DateText(end)) + ", " +
                       Quoted(TimeText(from * 60)) + ", " + Quoted(TimeText(to * 60)) + ", '', " +
                       (rng_.Chance(70) ? "'True'" : "'False'") + ", " +
                       (rng_.Chance(30) ? "1" : "0") + ", 'op')");
      }
    }
    AddInsert(org_.Sql, R"(INSERT INTO "REASON" ("EMPLOYEEID", "REASON", "DATESTART", "DATEEND",
 "TIMESTART", "TIMEEND", "COMMENTS", "GOODTIME", "BUTNOTCALC", "OPERATOR"))",
              rows);
  }

  // The one source of every draw. Each call advances it, so the order of calls fixes the output
  // for a seed.
  Rng rng_;
  TOrganisation org_;
  // The number of windows, set by Windows before Groups reads it.
  int windowCount_ = 0;
  // The zone list of each group, in group-ID order starting at 2.
  std::vector<std::vector<int>> groupZones_;
  // People in id order, with their section and their group's zones.
  std::vector<Person> staff_;
};

}  // namespace

// Writes name=value pairs in declaration order, separated by single spaces. Booleans print as 0 or
// 1 and bytes as numbers, for example "TardinessThreshold=0 OvertimeThreshold=15 ...".
std::string TRunSettings::Text() const {
  const std::pair<const char*, int32_t> values[] = {{"TardinessThreshold", TardinessThreshold},
                                                    {"OvertimeThreshold", OvertimeThreshold},
                                                    {"AllowFreeWorkPlan", AllowFreeWorkPlan},
                                                    {"OverDayForbidMode", OverDayForbidMode},
                                                    {"CalcOverTimes", CalcOverTimes},
                                                    {"CalcTardiness", CalcTardiness},
                                                    {"SoftAbsencesMethod", SoftAbsencesMethod},
                                                    {"SmokeTime", SmokeTime},
                                                    {"AbsenesCalcMethod", AbsenesCalcMethod},
                                                    {"IncludeOvertimeInAll", IncludeOvertimeInAll},
                                                    {"NotDinnerAsUptime", NotDinnerAsUptime},
                                                    {"MaximumHoursAllowed", MaximumHoursAllowed},
                                                    {"BackDays", BackDays},
                                                    {"MessagesLevel", MessagesLevel},
                                                    {"FullDetail", FullDetail}};
  std::string text;
  for (const auto& [name, value] : values)
    text += (text.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(value);
  return text;
}

// A new Maker each call, so equal seeds give equal organisations.
TOrganisation MakeOrganisation(uint32_t seed) { return Maker(seed).Make(); }

}  // namespace randomorg
