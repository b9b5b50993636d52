/*
 * Builds a demo access-control database in SQLite. It writes a fixed organisation of zones, doors,
 * time windows, groups and departments, then seeded-random employees, their credentials, a
 * day-by-day log of passes and the absence reasons those passes imply. WriteDemoDatabase fills a
 * temporary file, and GenerateDemoDatabase creates the schema and runs the Generator inside one
 * transaction. The Generator fills the tables in a fixed order, because later steps read the
 * employees, calendars and reasons that earlier steps leave in its members. Every random choice
 * comes from an Rng seeded from DemoOptions::Seed, so equal options reproduce the same rows.
 * PassLogDays and LastWholeMonth read a finished log back to find the days it covers.
 */
#include "testserver/DemoDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include "platform/ToolArguments.h"
#include "resources/ServerDatabase.h"
#include "testserver/Schema.h"

namespace testserver {

namespace {

using platform::TDateTime;
namespace db = res::serverdb;

// ---------------------------------------------------------------------------------------------
// Random numbers that do not depend on the standard library's distributions.

class Rng {
 public:
  // The engine's output sequence is fixed by the C++ standard for a given seed, which the
  // distributions are not, so a seed yields the same numbers with any library.
  explicit Rng(uint32_t seed) : gen_(seed) {}
  uint32_t Next() { return static_cast<uint32_t>(gen_()); }
  // lo..hi, both included.
  int Uniform(int lo, int hi) {
    // Computed in 64 bits so that even a span of the whole int range cannot overflow; a 32-bit
    // draw times a range of at most 2^32 still fits.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    // Scales the 32-bit draw onto 0..range-1 by keeping the high half of the product: for
    // Uniform(0, 999) a draw of 2^31 gives (2^31 * 1000) >> 32 = 500.
    return lo + static_cast<int>((static_cast<uint64_t>(Next()) * range) >> 32);
  }
  // True with a probability of perMille / 1000.
  bool Chance(int perMille) { return Uniform(0, 999) < perMille; }
  // Chooses an element of a built-in array through Uniform(0, N - 1), with N taken from the
  // array's type.
  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Uniform(0, static_cast<int>(N) - 1)];
  }

 private:
  std::mt19937 gen_;
};

// ---------------------------------------------------------------------------------------------
// SQLite helpers

[[noreturn]] void Throw(sqlite3* db, const std::string& what) {
  // Joins the given context, usually the SQL text, with SQLite's latest error message for this
  // connection.
  throw std::runtime_error(what + ": " + sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const char* sql) {
  // Runs SQL that returns no rows needed by the caller; any failure throws with that SQL as
  // context.
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Throw(db, sql);
}

// Owns one prepared statement for repeated use. Bind parameters with the chained setters, whose
// indexes start at 1 as in SQLite, then call Run; Run resets and clears the bindings, so every
// parameter must be bound again for the next row.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // A failed prepare throws from the constructor, so the destructor does not run for that
    // object.
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Throw(db, sql);
  }
  ~Statement() { sqlite3_finalize(st_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Int(int index, int64_t v) {
    sqlite3_bind_int64(st_, index, v);
    return *this;
  }
  Statement& Text(int index, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may point at a temporary or a
    // reused buffer such as the time stamp in WritePasses.
    sqlite3_bind_text(st_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Blob(int index, const std::vector<uint8_t>& v) {
    sqlite3_bind_blob(st_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Null(int index) {
    sqlite3_bind_null(st_, index);
    return *this;
  }
  void Run() {
    // Only SQLITE_DONE counts as success, so this suits statements that return no rows; an INSERT
    // that breaks a constraint throws with its SQL.
    if (sqlite3_step(st_) != SQLITE_DONE) Throw(db_, sqlite3_sql(st_));
    // Resetting and clearing after each row lets the same prepared INSERT take fresh values for
    // the next row.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Stored forms of dates and times (see Schema.h).

void Put2(char* p, int v) {
  // Writes v as two decimal digits, so v must lie in 0..99: 7 becomes "07" and 45 becomes "45".
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

// Produces the ten-character form YYYY-MM-DD; the year is written as two digit pairs, its hundreds
// and then the remainder.
std::string DateText(TDateTime date) {
  int y, m, d;
  platform::DecodeDate(date, y, m, d);
  char buf[11];
  Put2(buf, y / 100);
  Put2(buf + 2, y % 100);
  buf[4] = '-';
  Put2(buf + 5, m);
  buf[7] = '-';
  Put2(buf + 8, d);
  return std::string(buf, 10);
}

// Turns a minute of the day into hh:mm:ss.000, with optional seconds: 545 gives "09:05:00.000",
// and 1439 with second 59 gives "23:59:59.000".
std::string TimeText(int minute, int second = 0) {
  char buf[12];
  Put2(buf, minute / 60);
  buf[2] = ':';
  Put2(buf + 3, minute % 60);
  buf[5] = ':';
  Put2(buf + 6, second);
  std::memcpy(buf + 8, ".000", 4);
  return std::string(buf, 12);
}

// ---------------------------------------------------------------------------------------------
// The organisation

enum Zone { kOutside = db::kZoneOutside, kOffice = 1, kWarehouse = 2, kWorkshop = 3, kServerRoom = 4 };
constexpr int kZoneIdBase = 100;  // AccessZone.ID = 100 + "Index": ids and indexes differ

// These numbers are the Doors.Index values written in WriteOrganisation and the DoorIndex of every
// pass.
enum Door {
  kDoorMainIn = 1,
  kDoorMainOut = 2,
  kDoorWarehouse = 3,
  kDoorWorkshop = 4,
  kDoorServerRoom = 5,
  kDoorGate = 6,
  kDoorGuestTurnstile = 7
};

// Ids of the TIME.DB rows; each one also keys calendars_.
enum Window { kWindowOffice = 1, kWindowNight = 2, kWindowWarehouse = 3, kWindowAllDay = 4,
              kWindowSpare = 5 };
// The administrators' group is the one whose zones the program never loads.
enum Group { kGroupAdmins = db::kGroupWithoutZones, kGroupOffice = 2, kGroupWarehouse = 3, kGroupSecurity = 4,
             kGroupIT = 5, kGroupWorkshop = 6 };

using db::kEventPass;
using db::kModeEntry;
using db::kModeExit;
// Marks a department without a group of its own; it is written as GROUPID -1 and replaced by the
// office group when staff are planned.
constexpr int kNoGroup = -1;

struct Department {
  // Must equal the department's position in kDepartments plus one, because the code reads
  // kDepartments[id - 1].
  int id;
  const char* name;
  int group;
  int weight;  // share of the staff
};
// The weights add up to 100, so each weight is the department's percentage of the staff drawn at
// random after the first seven.
constexpr Department kDepartments[] = {
    {1, "Администрация", kGroupOffice, 4},     {2, "Бухгалтерия", kGroupOffice, 8},
    {3, "Склад", kGroupWarehouse, 20},         {4, "Служба охраны", kGroupSecurity, 8},
    {5, "Отдел ИТ", kGroupIT, 8},              {6, "Производственный цех", kGroupWorkshop, 45},
    {7, "Внештатные сотрудники", kNoGroup, 7},
};
// The department whose staff work without fixed hours (Work::FreePlan).
constexpr int kFreePlanDepartment = 7;

// COMPANY values: the first goes to about 70% of employees, the second to the rest.
constexpr const char* kCompanies[] = {"ООО Северный ветер", "АО Восток-Сервис"};

// Male and female forms of one surname or patronymic, chosen by Employee::male.
struct NamePair {
  const char* male;
  const char* female;
};
constexpr NamePair kSurnames[] = {
    {"Иванов", "Иванова"},     {"Смирнов", "Смирнова"},   {"Кузнецов", "Кузнецова"},
    {"Попов", "Попова"},       {"Васильев", "Васильева"}, {"Петров", "Петрова"},
    {"Соколов", "Соколова"},   {"Михайлов", "Михайлова"}, {"Новиков", "Новикова"},
    {"Фёдоров", "Фёдорова"},   {"Морозов", "Морозова"},   {"Волков", "Волкова"},
    {"Алексеев", "Алексеева"}, {"Лебедев", "Лебедева"},   {"Семёнов", "Семёнова"},
    {"Егоров", "Егорова"},     {"Павлов", "Павлова"},     {"Козлов", "Козлова"},
    {"Степанов", "Степанова"}, {"Николаев", "Николаева"}, {"Орлов", "Орлова"},
    {"Андреев", "Андреева"},   {"Макаров", "Макарова"},   {"Никитин", "Никитина"},
    {"Захаров", "Захарова"},   {"Зайцев", "Зайцева"},     {"Соловьёв", "Соловьёва"},
    {"Борисов", "Борисова"},   {"Яковлев", "Яковлева"},   {"Григорьев", "Григорьева"},
    {"Романов", "Романова"},   {"Воробьёв", "Воробьёва"}, {"Сергеев", "Сергеева"},
    {"Кузьмин", "Кузьмина"},   {"Фролов", "Фролова"},     {"Александров", "Александрова"},
    {"Дмитриев", "Дмитриева"}, {"Королёв", "Королёва"},   {"Гусев", "Гусева"},
    {"Киселёв", "Киселёва"},
};
constexpr const char* kMaleNames[] = {
    "Александр", "Алексей", "Андрей", "Антон",  "Артём",    "Борис",   "Вадим",  "Виктор",
    "Владимир",  "Григорий", "Денис",  "Дмитрий", "Евгений", "Иван",    "Игорь",  "Кирилл",
    "Константин", "Максим", "Михаил", "Никита", "Николай", "Олег",    "Павел",  "Роман",
    "Сергей",    "Степан",  "Юрий",   "Ярослав",
};
constexpr const char* kFemaleNames[] = {
    "Александра", "Алина",  "Анастасия", "Анна",    "Валентина", "Вера",   "Виктория",
    "Галина",     "Дарья",  "Екатерина", "Елена",   "Ирина",     "Ксения", "Лариса",
    "Людмила",    "Марина", "Мария",     "Наталья", "Нина",      "Ольга",  "Полина",
    "Светлана",   "София",  "Татьяна",   "Юлия",
};
constexpr NamePair kPatronymics[] = {
    {"Александрович", "Александровна"}, {"Алексеевич", "Алексеевна"},
    {"Андреевич", "Андреевна"},         {"Борисович", "Борисовна"},
    {"Викторович", "Викторовна"},       {"Владимирович", "Владимировна"},
    {"Дмитриевич", "Дмитриевна"},       {"Евгеньевич", "Евгеньевна"},
    {"Иванович", "Ивановна"},           {"Игоревич", "Игоревна"},
    {"Михайлович", "Михайловна"},       {"Николаевич", "Николаевна"},
    {"Олегович", "Олеговна"},           {"Павлович", "Павловна"},
    {"Петрович", "Петровна"},           {"Сергеевич", "Сергеевна"},
    {"Юрьевич", "Юрьевна"},
};

// Public holidays (month, day): day type 15 in the calendars of the day-time windows.
constexpr std::pair<int, int> kHolidays[] = {
    {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8},
    {2, 23}, {3, 8}, {5, 1}, {5, 9}, {6, 12}, {11, 4},
};

constexpr int kHolidayType = db::kDayTypeHoliday;
constexpr int kWeekdayType = db::kDayTypeWeekday;

// Index of a month and day in a 384-entry calendar: 32 slots per month, so 12 * 32 = 384 and
// Slot(2, 23) = 32 + 22 = 54; slots for days a month lacks are never used.
int Slot(int month, int day) { return (month - 1) * 32 + day - 1; }

// An employee as the generator plans him.
enum class Work { Office, IT, Warehouse, Workshop, Security, FreePlan };

struct Employee {
  int id = 0;
  int department = 0;
  int group = 0;  // the group whose schedule he works (SCHEDULE, or the department's group)
  // Derived from the group and department, work drives the daily plan, the home zone and the kinds
  // of trips.
  Work work = Work::Office;
  bool smoker = false;
  bool male = true;
  std::string surname, name, midname;
};

// One row of pLogData.
struct Pass {
  int msec;  // of the day
  // An AccessZone index, not its ID.
  int zone;
  int door;
  int mode;
  int event;
  // 0 for ordinary passes; the noise events and modes use 1..3.
  int sign;
  const char* remark;
};

// Reasons are collected while passes are generated and written later by WriteReasons. The day
// offsets are negative when a long absence starts before the log.
struct Reason {
  int employee;
  const char* text;
  int firstDay, lastDay;  // day offsets from the start of the log
  // Minutes of the day; toSecond lets a whole-day reason end at 23:59:59.
  int fromMinute, toMinute;
  int toSecond;
  const char* comment;
  bool goodTime;
  bool butNotCalc;
};

// Where a person is and what is pending from the day before.
struct PersonState {
  // Left as the last pass put it, so a person who skips the exit stays inside on record until
  // DayShift resets this.
  int zone = kOutside;
  int pendingExitMinute = -1;  // an exit due on the next morning (night shift, overnight stay)
};

// Chooses the door for a move between zones. Every move outside uses the main exit. Entering the
// office from an inner zone uses that zone's door. The warehouse is reached from the office by its
// inner door and from anywhere else by the gate. Any other target falls to the server-room door.
int DoorInto(int from, int to) {
  switch (to) {
    case kOutside: return kDoorMainOut;
    case kOffice:
      if (from == kWarehouse) return kDoorWarehouse;
      if (from == kWorkshop) return kDoorWorkshop;
      if (from == kServerRoom) return kDoorServerRoom;
      return kDoorMainIn;
    case kWarehouse: return from == kOffice ? kDoorWarehouse : kDoorGate;
    case kWorkshop: return kDoorWorkshop;
    default: return kDoorServerRoom;
  }
}

// Returning to the office from the warehouse, workshop or server room counts as an exit, like
// leaving the building. Entering anything from outside, or an inner zone from another zone, is an
// entry: ModeInto(kWarehouse, kOffice) gives kModeExit.
int ModeInto(int from, int to) {
  if (to == kOutside) return kModeExit;
  if (to == kOffice && from != kOutside) return kModeExit;  // leaving an inner zone
  return kModeEntry;
}

// Builds one person's passes of one day.
class DayBuilder {
 public:
  // Holds references only: the Rng, the state and the output vector must outlive the builder. Move
  // updates the shared PersonState, so the next day starts where this one ended.
  DayBuilder(Rng& rng, PersonState& state, std::vector<Pass>& out)
      : rng_(rng), state_(state), out_(out) {}

  void Move(int minute, int to) {
    const int from = state_.zone;
    // The time is the given minute plus 0..59 random whole seconds, so two moves in the same
    // minute may come out in either order; WritePasses sorts and separates them.
    out_.push_back({minute * 60000 + rng_.Uniform(0, 59) * 1000, to, DoorInto(from, to),
                    ModeInto(from, to), kEventPass, 0, nullptr});
    state_.zone = to;
  }
  // A trip away from the home zone and back: outside for a break, or into another zone.
  void Trip(int from, int back, int zone, int home) {
    // Move derives doors and modes from state_.zone, so a trip must begin while the person is in
    // home.
    Move(from, zone);
    Move(back, home);
  }

 private:
  Rng& rng_;
  PersonState& state_;
  std::vector<Pass>& out_;
};

// A planned stay in zone from minute from to minute back, later turned into two passes by
// DayBuilder::Trip.
struct Excursion {
  int from, back, zone;
};

// Picks up to count non-overlapping excursions of the given length inside [lo, hi], keeping
// clear of the ones already taken.
void AddExcursions(Rng& rng, std::vector<Excursion>& taken, int count, int lo, int hi,
                   int minLength, int maxLength, int zone) {
  for (int i = 0; i < count; ++i) {
    // Each excursion gets up to four random placements; if all of them clash, that excursion is
    // dropped and the loop moves on to the next.
    for (int attempt = 0; attempt < 4; ++attempt) {
      const int length = rng.Uniform(minLength, maxLength);
      // A window too short for the drawn length ends the whole call, not just this attempt.
      if (hi - lo < length + 2) return;
      // The start is drawn so that back never passes hi.
      const int from = rng.Uniform(lo, hi - length);
      const int back = from + length;
      const bool clash = std::any_of(taken.begin(), taken.end(), [&](const Excursion& e) {
        // Two excursions clash unless at least three minutes separate them. With one taken at
        // 600..610, a new one starting at 612 clashes and one starting at 613 does not; the same
        // margin applies before e.from.
        return from <= e.back + 2 && back >= e.from - 2;
      });
      if (!clash) {
        taken.push_back({from, back, zone});
        break;
      }
    }
  }
}

// Fills every table in the order Run gives. Later steps read state left by earlier ones:
// calendars_ and dayText_ from the constructor, employees_ and operatorFio_ from PlanEmployees,
// and reasons_ gathered by WritePasses.
class Generator {
 public:
  Generator(sqlite3* db, const DemoOptions& options) : db_(db), options_(options) {
    // The whole log is laid out from this date: from_ + n is the n-th day of the log.
    from_ = platform::DateOf(options.From);
    int m, d;
    platform::DecodeDate(from_, year_, m, d);
    // Calendars are built once, for the year of the first day, and every log day is looked up in
    // them by month and day.
    for (int w = kWindowOffice; w <= kWindowSpare; ++w) calendars_[w] = DemoCalendar(w, year_);
    // Pre-formats each day's date so WritePasses can copy its ten characters into every time
    // stamp.
    for (int day = 0; day < options.Days; ++day) dayText_.push_back(DateText(from_ + day));
  }

  // No step commits anything; the caller's transaction covers them all.
  DemoSummary Run() {
    WriteOrganisation();
    PlanEmployees();
    WriteEmployees();
    WriteCredentials();
    WritePasses();
    WriteReasons();
    return summary_;
  }

 private:
  // Finds a log day's type in a window's calendar through the slot of its month and day; at()
  // throws for a window id without a calendar.
  int DayType(int window, int day) const {
    int y, m, d;
    platform::DecodeDate(from_ + day, y, m, d);
    return calendars_.at(window)[Slot(m, d)];
  }
  int Weekday(int day) const { return platform::DayOfTheWeek(from_ + day); }

  void WriteOrganisation() {
    // Zones get ID 100 + index and keep the index in "Index", so the grants below name zones by ID
    // while passes carry the index.
    Statement zone(db_, R"(INSERT INTO "AccessZone" ("ID", "Name", "Index") VALUES (?, ?, ?))");
    const std::pair<int, const char*> zones[] = {
        {kOffice, "Офис"}, {kWarehouse, "Склад"}, {kWorkshop, "Цех"}, {kServerRoom, "Серверная"}};
    for (const auto& [index, name] : zones) zone.Int(1, kZoneIdBase + index).Text(2, name).Int(3, index).Run();

    Statement door(db_, R"(INSERT INTO "Doors" ("Index", "Name") VALUES (?, ?))");
    const std::pair<int, const char*> doors[] = {
        {kDoorMainIn, "Проходная, вход"},     {kDoorMainOut, "Проходная, выход"},
        {kDoorWarehouse, "Склад, из офиса"},  {kDoorWorkshop, "Цех"},
        {kDoorServerRoom, "Серверная"},       {kDoorGate, "Ворота склада"},
        {kDoorGuestTurnstile, "Гостевой турникет"}};
    for (const auto& [index, name] : doors) door.Int(1, index).Text(2, name).Run();

    Statement window(db_, R"(INSERT INTO "TIME.DB" ("ID", "NAME", "CALENDAR") VALUES (?, ?, ?))");
    const std::pair<int, const char*> windows[] = {
        {kWindowOffice, "Пятидневка 9:00-18:00, обед 13:00-14:00"},
        {kWindowNight, "Ночные смены 20:00-8:00"},
        {kWindowWarehouse, "Пятидневка 8:00-17:00, суббота 9:00-14:00"},
        {kWindowAllDay, "Круглосуточно"},
        {kWindowSpare, "Резерв"}};
    for (const auto& [id, name] : windows) {
      // The blob is packed from the same array that DayPlan and NightShift consult, so the stored
      // schedules match the generated days.
      window.Int(1, id).Text(2, name).Blob(3, EncodeCalendar(calendars_.at(id))).Run();
      ++summary_.TimeWindows;
    }

    Statement interval(db_, R"(INSERT INTO "TIMECONT" ("TIMEID", "NUM", "START", "FINISH", "DAYS")
 VALUES (?, ?, ?, ?, ?))");
    constexpr int kHolidayWork = db::kDaysHolidayWork;
    struct Interval {
      int window, num, start, finish, days;
    };
    // DAYS is a mask over day types in which bit t - 1 stands for type t, as DayPlan tests it:
    // 0x1F covers types 1..5 and 0x20 type 6. The night window's evening half runs on types 1 and
    // 2 (0x3) and its morning half on types 2 and 3 (0x6), following DemoCalendar's cycle in which
    // a night starts on type 1 or 2.
    const Interval intervals[] = {
        {kWindowOffice, 1, 9 * 60, 13 * 60, 0x1F},
        {kWindowOffice, 2, 14 * 60, 18 * 60, 0x1F},
        // A night shift cannot cross midnight in one interval: its morning and evening halves.
        {kWindowNight, 1, 0, 8 * 60, 0x6 | kHolidayWork},
        {kWindowNight, 2, 20 * 60, 23 * 60 + 59, 0x3 | kHolidayWork},
        {kWindowWarehouse, 1, 8 * 60, 17 * 60, 0x1F},
        {kWindowWarehouse, 2, 9 * 60, 14 * 60, 0x20},
        {kWindowAllDay, 1, 0, 23 * 60 + 59, 0x7F | kHolidayWork},
    };
    for (const auto& i : intervals) {
      // START and FINISH are written as hh:mm:ss.000 text, so 23 * 60 + 59 becomes 23:59:00.000.
      interval.Int(1, i.window).Int(2, i.num).Text(3, TimeText(i.start)).Text(4, TimeText(i.finish))
          .Int(5, i.days).Run();
      ++summary_.Intervals;
    }

    Statement group(db_, R"(INSERT INTO "Groups" ("ID", "NAME") VALUES (?, ?))");
    const std::pair<int, const char*> groups[] = {
        {kGroupAdmins, "Администраторы системы"}, {kGroupOffice, "Офис"},
        {kGroupWarehouse, "Склад"},               {kGroupSecurity, "Охрана"},
        {kGroupIT, "ИТ"},                         {kGroupWorkshop, "Цех"}};
    for (const auto& [id, name] : groups) {
      group.Int(1, id).Text(2, name).Run();
      ++summary_.Groups;
    }

    Statement access(db_, R"(INSERT INTO "GrAccess" ("GroupID", "TimeID", "Type", "DoorID")
 VALUES (?, ?, ?, ?))");
    struct Access {
      int group, window, type, zoneId;
    };
    constexpr int kGrant = db::kGrAccessZoneGrant;
    constexpr int kOtherRow = 2;
    // The grants name AccessZone IDs (100 + index), or the all-zones value, in the DoorID column.
    // The office group's warehouse row carries kOtherRow where the others carry a grant.
    const Access grants[] = {
        {kGroupAdmins, kWindowAllDay, kGrant, db::kGrAccessAllZones},
        {kGroupOffice, kWindowOffice, kGrant, kZoneIdBase + kOffice},
        {kGroupOffice, kWindowOffice, kOtherRow, kZoneIdBase + kWarehouse},  // not a zone grant
        {kGroupWarehouse, kWindowWarehouse, kGrant, kZoneIdBase + kWarehouse},
        {kGroupWarehouse, kWindowWarehouse, kGrant, kZoneIdBase + kOffice},
        {kGroupSecurity, kWindowNight, kGrant, db::kGrAccessAllZones},
        {kGroupIT, kWindowOffice, kGrant, kZoneIdBase + kOffice},
        {kGroupIT, kWindowOffice, kGrant, kZoneIdBase + kServerRoom},
        {kGroupWorkshop, kWindowWarehouse, kGrant, kZoneIdBase + kWorkshop},
    };
    for (const auto& a : grants) access.Int(1, a.group).Int(2, a.window).Int(3, a.type).Int(4, a.zoneId).Run();

    Statement division(db_, R"(INSERT INTO "PDIVISION" ("ID", "NAME", "GROUPID") VALUES (?, ?, ?))");
    // Department 7 goes in with GROUPID -1, as it has no group.
    for (const auto& d : kDepartments) {
      division.Int(1, d.id).Text(2, d.name).Int(3, d.group).Run();
      ++summary_.Departments;
    }

    Statement param(db_, R"(INSERT INTO "SYSPARAM" ("ID", "VALUE") VALUES (?, ?))");
    param.Int(1, 1).Int(2, 7).Run();
    param.Int(1, 100).Int(2, 3).Run();
    param.Int(1, db::kSysParamNoLogin).Int(2, 0).Run();  // operators log in with a password
  }

  void PlanEmployees() {
    int totalWeight = 0;
    for (const auto& d : kDepartments) totalWeight += d.weight;
    // A separate Rng for planning, so departments and names depend only on the seed and the
    // position of each employee.
    Rng rng(options_.Seed);
    for (int i = 0; i < options_.Employees; ++i) {
      Employee e;
      e.id = i + 1;
      // The first seven are one per department, so even a small demo shows every kind of work.
      if (i < static_cast<int>(std::size(kDepartments))) {
        // With fewer than seven employees, only the first departments get staff.
        e.department = kDepartments[i].id;
      } else {
        // Weighted draw: pick falls in 1..100 and each department's weight is subtracted in turn.
        // Pick 15 goes 15 - 4 = 11, 11 - 8 = 3, 3 - 20 = -17 and lands in department 3.
        int pick = rng.Uniform(1, totalWeight);
        for (const auto& d : kDepartments) {
          if ((pick -= d.weight) <= 0) {
            e.department = d.id;
            break;
          }
        }
      }
      const Department& dep = kDepartments[e.department - 1];
      // Department 7 has no group, so its staff count under the office group but are switched to
      // FreePlan below.
      e.group = dep.group == kNoGroup ? kGroupOffice : dep.group;
      switch (e.group) {
        case kGroupIT: e.work = Work::IT; break;
        case kGroupWarehouse: e.work = Work::Warehouse; break;
        case kGroupWorkshop: e.work = Work::Workshop; break;
        case kGroupSecurity: e.work = Work::Security; break;
        default: e.work = Work::Office; break;
      }
      if (e.department == kFreePlanDepartment) e.work = Work::FreePlan;
      // 40% of office staff are male, 65% elsewhere.
      e.male = rng.Chance(e.work == Work::Office ? 400 : 650);
      const NamePair& surname = rng.Pick(kSurnames);
      e.surname = e.male ? surname.male : surname.female;
      e.name = e.male ? rng.Pick(kMaleNames) : rng.Pick(kFemaleNames);
      const NamePair& mid = rng.Pick(kPatronymics);
      e.midname = e.male ? mid.male : mid.female;
      e.smoker = rng.Chance(250);
      employees_.push_back(std::move(e));
    }
    // The operators' names as the program's queries build them: "Surname N. M.".
    const Employee& admin = employees_.front();
    // The first employee is the owner of the administrator password, and this name signs every
    // REASON row.
    operatorFio_ = admin.surname + " " + Initial(admin.name) + ". " + Initial(admin.midname) + ".";
  }

  // UTF-8 continuation bytes have 10 in their top bits, so the loop stops at the next lead byte; a
  // Cyrillic letter takes two bytes, and an empty name gives an empty string.
  static std::string Initial(const std::string& name) {
    // The first UTF-8 character.
    size_t n = 1;
    while (n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) ++n;
    return name.substr(0, n);
  }

  void WriteEmployees() {
    Statement person(db_, R"(INSERT INTO "PLIST" ("ID", "TABNUMBER", "NAME", "FIRSTNAME",
 "MIDNAME", "SECTION", "SCHEDULE", "SPACK", "COMPANY") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))");
    // Its own seed keeps the SCHEDULE, SPACK and COMPANY draws from shifting the planning draws.
    Rng rng(options_.Seed ^ 0x5EED1234u);
    for (size_t i = 0; i < employees_.size(); ++i) {
      const Employee& e = employees_[i];
      // TABNUMBER is 1000 + id.
      person.Int(1, e.id).Int(2, 1000 + e.id).Text(3, e.surname).Text(4, e.name).Text(5, e.midname)
          .Int(6, e.department);
      const Department& dep = kDepartments[e.department - 1];
      if (dep.group == kNoGroup) {
        // The department gives no schedule; the first of its staff has none either, a data
        // error the program reports and skips.
        if (i == std::size(kDepartments) - 1)
          person.Null(7);
        else
          person.Int(7, e.group);
      } else {
        // Most have their group set; some take it from their department (SCHEDULE 0).
        person.Int(7, rng.Chance(150) ? 0 : e.group);
      }
      // SPACK is a bit set: the free-plan flag for department 7 staff, and the over-day ban for
      // about 4% of the others outside security.
      int spack = 0;
      if (e.work == Work::FreePlan) spack |= db::kSpackFreeWorkPlan;
      if (e.work != Work::Security && e.work != Work::FreePlan && rng.Chance(40))
        spack |= db::kSpackOverDayForbidden;
      if (rng.Chance(100)) spack |= 0x02;  // a flag the program does not read
      person.Int(8, spack).Text(9, kCompanies[rng.Chance(300) ? 1 : 0]).Run();
      ++summary_.Employees;
    }
  }

  void WriteCredentials() {
    Statement mark(db_, R"(INSERT INTO "PMARK" ("CODE", "CONFIG", "OWNER", "START", "FINISH", "TYPE")
 VALUES (?, ?, ?, ?, ?, ?))");
    constexpr int kDifference = db::kPmarkDifferenceCoding, kFull = db::kPmarkFullRights;
    struct Credential {
      std::string_view password;
      int config;
      int owner;  // employee index
      int startDays, finishDays;  // from the first day of the log
    };
    // Validity is counted in days from the log's first day. The first two marks run from a year
    // before to ten years after it; the third ended the day before the log began.
    const Credential credentials[] = {
        {kDemoAdminPassword, kFull, 0, -365, 3650},
        {kDemoRestrictedPassword, kDifference, 1, -365, 3650},
        {kDemoExpiredPassword, kFull | kDifference, 2, -730, -1},
    };
    for (const auto& c : credentials) {
      // Owners are employee positions 0..2, so a demo with fewer employees skips the marks it
      // cannot assign.
      if (c.owner >= static_cast<int>(employees_.size())) continue;
      // The mark is a length byte followed by the password bytes. With difference coding, each
      // stored byte is the previous stored byte plus the character, wrapping at 256: characters 97
      // and 98 become 2, 99, 197.
      std::vector<uint8_t> code{static_cast<uint8_t>(c.password.size())};
      for (char ch : c.password) {
        const uint8_t b = static_cast<uint8_t>(ch);
        code.push_back((c.config & kDifference) ? static_cast<uint8_t>(code.back() + b) : b);
      }
      mark.Blob(1, code).Int(2, c.config).Int(3, employees_[c.owner].id)
          .Text(4, DateText(from_ + c.startDays)).Text(5, DateText(from_ + c.finishDays)).Int(6, db::kPmarkPassword)
          .Run();
      ++summary_.Credentials;
    }
    // Access cards of the first employees: credentials of another kind, never a password.
    constexpr int kCardType = 4;
    // A separate seed, so the card bytes do not disturb the other draws.
    Rng rng(options_.Seed ^ 0xCA4D5u);
    // Up to twenty cards, one each for the first employees, each a length byte 4 and four random
    // bytes, valid from a year before the log with FINISH left NULL.
    for (size_t i = 0; i < employees_.size() && i < 20; ++i) {
      std::vector<uint8_t> card{4};
      for (int k = 0; k < 4; ++k) card.push_back(static_cast<uint8_t>(rng.Uniform(0, 255)));
      mark.Blob(1, card).Int(2, 0).Int(3, employees_[i].id).Text(4, DateText(from_ - 365))
          .Null(5).Int(6, kCardType).Run();
      ++summary_.Credentials;
    }
  }

  // ---- passes -----------------------------------------------------------------------------

  // Days covered by an absence of several days, per employee, planned before the passes.
  void PlanLongAbsence(Rng& rng, const Employee& e, std::vector<char>& absent) {
    struct Kind {
      const char* text;
      const char* comment;
      int perMille, minDays, maxDays;
      bool butNotCalc;
    };
    // Chances are per mille per employee for the whole log, drawn independently: 6% annual leave
    // of 7..14 days, 5% sick leave of 3..8 days, 3% business trip of 2..4 days.
    const Kind kinds[] = {
        {"Отпуск", "Ежегодный оплачиваемый отпуск", 60, 7, 14, true},
        {"Больничный", "Лист нетрудоспособности", 50, 3, 8, false},
        {"Командировка", "", 30, 2, 4, false},
    };
    for (const auto& k : kinds) {
      if (!rng.Chance(k.perMille)) continue;
      const int length = rng.Uniform(k.minDays, k.maxDays);
      // A start up to three days before the log lets an absence run in from outside it. The marked
      // days are clipped to the log, but the reason keeps the full span.
      const int first = rng.Uniform(-3, options_.Days - 1);
      const int last = first + length - 1;
      bool clash = false;
      for (int d = std::max(first, 0); d <= std::min(last, options_.Days - 1); ++d) clash |= absent[d];
      // An absence that would overlap one already planned is dropped, so marked days never
      // overlap.
      if (clash) continue;
      for (int d = std::max(first, 0); d <= std::min(last, options_.Days - 1); ++d) absent[d] = 1;
      // A whole-day reason, from 00:00 to 23:59:59.
      reasons_.push_back({e.id, k.text, first, last, 0, 23 * 60 + 59, 59, k.comment, true,
                          k.butNotCalc});
    }
  }

  // One day's planned hours. When work is false the day is off and start and end are not used.
  struct Plan {
    bool work = false;
    int start = 0, end = 0;  // minutes
    bool lunchBreak = false;  // the schedule has a planned break 13:00-14:00
  };

  // Derives the plan from the window calendars: office, IT and free-plan staff from the office
  // window, warehouse and workshop staff from the warehouse window, and security from neither.
  Plan DayPlan(const Employee& e, int day) const {
    Plan p;
    const int wd = Weekday(day);
    switch (e.work) {
      case Work::Office:
      case Work::IT:
      case Work::FreePlan: {
        const int t = DayType(kWindowOffice, day);
        // Works on a plain weekday numbered 1..5, or on a day whose special type has its bit set
        // in 0x1F; among types 1..14 that holds only for types 1..5, the same mask the office
        // intervals use.
        p.work = (t == kWeekdayType && wd <= 5) || (t <= 14 && ((0x1F >> (t - 1)) & 1));
        p.start = 9 * 60;
        p.end = 18 * 60;
        p.lunchBreak = true;
        break;
      }
      case Work::Warehouse:
      case Work::Workshop: {
        const int t = DayType(kWindowWarehouse, day);
        // A special day type stands in for the weekday number, and a holiday type never works.
        // Days 1..5 give 8:00-17:00, day 6 gives 9:00-14:00, and any other day is off.
        const int wdUsed = t == kWeekdayType ? wd : t;
        if (t != kHolidayType && wdUsed <= 5) {
          p.work = true;
          p.start = 8 * 60;
          p.end = 17 * 60;
        } else if (t != kHolidayType && wdUsed == 6) {
          p.work = true;
          p.start = 9 * 60;
          p.end = 14 * 60;
        }
        break;
      }
      case Work::Security:
        break;  // the roster decides
    }
    return p;
  }

  // The zone a worker enters on arrival and returns to after each trip.
  int HomeZone(const Employee& e) const {
    switch (e.work) {
      case Work::Warehouse: return kWarehouse;
      case Work::Workshop: return kWorkshop;
      default: return kOffice;
    }
  }

  // Generates one day of a day worker. First comes the exit pending from the night before; then,
  // unless the day is absent, rolls of rng choose one of several patterns. Reasons for truancy,
  // agreed days off and doctor visits go to reasons_, which WriteReasons later writes.
  void DayShift(Rng& rng, const Employee& e, int day, PersonState& state, std::vector<Pass>& out,
                bool absent) {
    DayBuilder b(rng, state, out);
    const int home = HomeZone(e);
    // An exit left over from the night before comes first.
    if (state.pendingExitMinute >= 0) {
      // The pending exit is written even on an absent day, as long as the person is still inside.
      if (state.zone != kOutside) b.Move(state.pendingExitMinute, kOutside);
      state.pendingExitMinute = -1;
    }
    if (absent) return;
    // Someone on record inside since a forgotten exit really went home: he comes from outside.
    state.zone = kOutside;

    Plan plan = DayPlan(e, day);
    if (e.work == Work::FreePlan) {
      // No fixed hours: comes when he likes, most working days.
      if (!(plan.work ? rng.Chance(700) : rng.Chance(80))) return;
      // Arrives 10:00..13:00 and stays 3..8 hours, leaving no later than 23:50.
      const int arrive = rng.Uniform(600, 780);
      const int leave = std::min(arrive + rng.Uniform(180, 480), 1430);
      b.Move(arrive, home);
      std::vector<Excursion> trips;
      if (e.smoker) AddExcursions(rng, trips, rng.Uniform(1, 3), arrive + 15, leave - 15, 5, 12, kOutside);
      RunTrips(b, trips, home);
      b.Move(leave, kOutside);
      return;
    }
    if (!plan.work) {
      // Now and then someone comes in on a day off.
      if (!rng.Chance(30)) return;
      // On 3% of days off: a visit of 2..6 hours, starting 10:00..12:00, with no trips.
      const int arrive = rng.Uniform(600, 720);
      b.Move(arrive, home);
      b.Move(arrive + rng.Uniform(120, 360), kOutside);
      return;
    }

    // Absent without leave, sometimes recorded as such.
    if (rng.Chance(15)) {
      // 1.5% of working days are skipped, half of them with a reason covering the planned hours.
      if (rng.Chance(500))
        reasons_.push_back({e.id, "Прогул", day, day, plan.start, plan.end, 0, "", false, false});
      return;
    }
    // A day off agreed for the whole working day: no passes.
    if (rng.Chance(5)) {
      // Another 0.5% are an agreed day off, each recorded as an excused reason.
      reasons_.push_back({e.id, "Отгул", day, day, plan.start, plan.end, 0, "За работу в выходной",
                          true, false});
      return;
    }

    // One roll picks at most one irregularity: 0..99 late, 100..169 early, 170..199 no exit,
    // 200..219 overnight, and the remaining 78% an ordinary day.
    const int roll = rng.Uniform(0, 999);
    const bool late = roll < 100;
    const bool early = roll >= 100 && roll < 170;
    const bool missingExit = roll >= 170 && roll < 200;
    const bool overnight = roll >= 200 && roll < 220;
    // Late arrivals come 5..90 minutes after the start, others 1..35 minutes before it. Early
    // leavers go 10..150 minutes before the end, others 0..45 minutes after it. With a 9:00 start,
    // a late roll and a draw of 30, arrival is minute 570, 9:30.
    const int arrive = late ? plan.start + rng.Uniform(5, 90) : plan.start - rng.Uniform(1, 35);
    int leave = early ? plan.end - rng.Uniform(10, 150) : plan.end + rng.Uniform(0, 45);
    // An overnight stay has no exit today; 1439 only bounds the trips, and the exit comes next
    // morning.
    if (overnight) leave = 1439;
    // Keeps at least an hour inside, even when a late arrival meets an early leave.
    if (leave <= arrive + 60) leave = arrive + 60;

    std::vector<Excursion> trips;
    // A visit to the doctor during working hours, excused for those hours.
    if (!overnight && rng.Chance(10) && arrive < 600 && leave > 780) {
      const int out = rng.Uniform(600, 630);
      const int back = out + rng.Uniform(90, 130);
      trips.push_back({out, back, kOutside});
      reasons_.push_back({e.id, "Врач", day, day, out, back, 0, "Поликлиника", true, false});
    }
    // Office-type staff lunch outside on 60% of days, within 13:00..14:05 for 45..65 minutes; that
    // window is 65 minutes, so a length of 64 or 65 makes AddExcursions place none. Others go out
    // on 40% of days, within 12:00..13:20 for 25..50 minutes.
    if (plan.lunchBreak && rng.Chance(600))
      AddExcursions(rng, trips, 1, std::max(780, arrive + 15), std::min(845, leave - 15), 45, 65,
                    kOutside);
    else if (!plan.lunchBreak && rng.Chance(400))
      AddExcursions(rng, trips, 1, std::max(720, arrive + 15), std::min(800, leave - 15), 25, 50,
                    kOutside);
    // Smokers take 2..5 short breaks spread over the day.
    if (e.smoker) AddExcursions(rng, trips, rng.Uniform(2, 5), arrive + 15, leave - 15, 5, 15, kOutside);
    if (e.work == Work::Warehouse)
      AddExcursions(rng, trips, rng.Uniform(1, 3), arrive + 15, leave - 15, 10, 40, kOffice);
    // IT staff visit the server room up to twice a day. On 3% of days anyone else goes in too,
    // which their group's grants do not cover.
    if (e.work == Work::IT)
      AddExcursions(rng, trips, rng.Uniform(0, 2), arrive + 15, leave - 15, 10, 45, kServerRoom);
    else if (rng.Chance(30))
      AddExcursions(rng, trips, 1, arrive + 15, leave - 15, 3, 15, kServerRoom);  // no rights

    b.Move(arrive, home);
    RunTrips(b, trips, home);
    if (missingExit) return;  // went home without passing the exit: still inside on record
    if (overnight) {
      // The exit falls 0:30..4:00 next morning and is written by the next day's DayShift.
      state.pendingExitMinute = rng.Uniform(30, 240);
      return;
    }
    b.Move(leave, kOutside);
  }

  // Sorting by start turns the separately drawn excursions into one walk out of home and back in
  // time order.
  static void RunTrips(DayBuilder& b, std::vector<Excursion>& trips, int home) {
    std::sort(trips.begin(), trips.end(),
              [](const Excursion& x, const Excursion& y) { return x.from < y.from; });
    for (const auto& t : trips) b.Trip(t.from, t.back, t.zone, home);
  }

  // Security staff follow the night window: a shift starts around 20:00 on day types 1 and 2, with
  // rounds through one inner zone, and ends the next morning through pendingExitMinute. The
  // morning part of each day runs first, adding 0..2 rounds between 1:00 and 6:40 before the exit,
  // and only then may a new shift begin.
  void NightShift(Rng& rng, int day, PersonState& state, std::vector<Pass>& out, bool absent) {
    DayBuilder b(rng, state, out);
    const int type = DayType(kWindowNight, day);
    if (state.pendingExitMinute >= 0) {
      if (state.zone != kOutside) {
        // Rounds through the zones before the morning handover.
        std::vector<Excursion> rounds;
        AddExcursions(rng, rounds, rng.Uniform(0, 2), 60, 400, 10, 30,
                      rng.Chance(500) ? kWarehouse : kWorkshop);
        RunTrips(b, rounds, kOffice);
        b.Move(state.pendingExitMinute, kOutside);
      }
      state.pendingExitMinute = -1;
    }
    if (absent || (type != 1 && type != 2)) return;
    // 5% arrive 20:10..21:00, the rest 19:35..19:59.
    const int arrive = rng.Chance(50) ? 20 * 60 + rng.Uniform(10, 60) : 20 * 60 - rng.Uniform(1, 25);
    b.Move(arrive, kOffice);
    std::vector<Excursion> rounds;
    // The zone is drawn once per call, so all rounds of one evening go to the same zone.
    AddExcursions(rng, rounds, rng.Uniform(1, 3), arrive + 20, 23 * 60 + 40, 10, 30,
                  rng.Chance(500) ? kWarehouse : kWorkshop);
    RunTrips(b, rounds, kOffice);
    // Leaves in the morning, now and then before the shift ends.
    state.pendingExitMinute = rng.Chance(50) ? 8 * 60 - rng.Uniform(20, 60) : 8 * 60 + rng.Uniform(0, 20);
  }

  // Events of other kinds and passes the program does not read.
  void AddNoise(Rng& rng, const Employee& e, std::vector<Pass>& out) {
    const int home = HomeZone(e);
    if (rng.Chance(40))  // a pass that belongs to no zone
      out.push_back({rng.Uniform(7 * 60, 20 * 60) * 60000 + rng.Uniform(0, 59) * 1000, db::kZoneNone,
                     kDoorGuestTurnstile, kModeEntry, kEventPass, 0, nullptr});
    if (rng.Chance(30))  // a pass in a mode that is neither entry nor exit
      out.push_back({rng.Uniform(7 * 60, 20 * 60) * 60000 + rng.Uniform(0, 59) * 1000, home,
                     kDoorMainIn, rng.Chance(500) ? 0 : 3, kEventPass, 1, nullptr});
    if (rng.Chance(60)) {  // access refused, door held open, unknown card
      const std::pair<int, const char*> events[] = {
          {33, "Доступ запрещён"}, {34, "Дверь не закрыта"}, {36, "Неизвестная карта"}};
      // Each kind is equally likely, and it gets a sign of 1..3 and its remark.
      const auto& [event, remark] = rng.Pick(events);
      out.push_back({rng.Uniform(7 * 60, 20 * 60) * 60000 + rng.Uniform(0, 59) * 1000, home,
                     kDoorMainIn, rng.Chance(500) ? kModeEntry : kModeExit, event,
                     rng.Uniform(1, 3), remark});
    }
  }

  // Writes the passes employee by employee and day by day, then the door alarms. The reasons
  // collected along the way stay in reasons_ for WriteReasons.
  void WritePasses() {
    Statement pass(db_, R"(INSERT INTO "pLogData" ("TimeVal", "HozOrgan", "DoorIndex",
 "AccessZoneIndex", "Event", "Mode", "Sign", "Remark") VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
    char stamp[24];
    // Formats "YYYY-MM-DD hh:mm:ss.zzz" in place: the date from dayText_, then the time of p.msec.
    // For 34,205,067 ms the seconds are 34205, giving 09:30:05, and the milliseconds 067 come out
    // as the digit 0 followed by "67".
    auto insert = [&](int day, int person, const Pass& p) {
      std::memcpy(stamp, dayText_[day].data(), 10);
      stamp[10] = ' ';
      const int seconds = p.msec / 1000;
      Put2(stamp + 11, seconds / 3600);
      stamp[13] = ':';
      Put2(stamp + 14, seconds / 60 % 60);
      stamp[16] = ':';
      Put2(stamp + 17, seconds % 60);
      stamp[19] = '.';
      stamp[20] = static_cast<char>('0' + p.msec % 1000 / 100);
      Put2(stamp + 21, p.msec % 100);
      // The stamp buffer is reused for every row, which works because Text binds a copy.
      pass.Text(1, std::string_view(stamp, 23)).Int(2, person).Int(3, p.door).Int(4, p.zone)
          .Int(5, p.event).Int(6, p.mode).Int(7, p.sign);
      if (p.remark)
        pass.Text(8, p.remark);
      else
        pass.Null(8);
      pass.Run();
      ++summary_.Passes;
    };

    std::vector<Pass> dayPasses;
    for (const Employee& e : employees_) {
      // Each employee's stream is seeded from the seed and his id alone, so one person's passes do
      // not depend on how many others are drawn before him.
      Rng rng(options_.Seed * 2654435761u + static_cast<uint32_t>(e.id));
      std::vector<char> absent(options_.Days, 0);
      PlanLongAbsence(rng, e, absent);
      // The state carries across days, so a pending exit or a stay inside reaches the next day.
      PersonState state;
      for (int day = 0; day < options_.Days; ++day) {
        dayPasses.clear();
        if (e.work == Work::Security)
          NightShift(rng, day, state, dayPasses, absent[day]);
        else
          DayShift(rng, e, day, state, dayPasses, absent[day]);
        // Noise is added only on days outside a long absence.
        if (!absent[day]) AddNoise(rng, e, dayPasses);
        // Passes in time order, never two at the same millisecond for one person.
        std::stable_sort(dayPasses.begin(), dayPasses.end(),
                         [](const Pass& x, const Pass& y) { return x.msec < y.msec; });
        // An equal time is pushed one millisecond past the previous pass: three passes at 5000 ms
        // become 5000, 5001 and 5002.
        for (size_t k = 1; k < dayPasses.size(); ++k)
          if (dayPasses[k].msec <= dayPasses[k - 1].msec) dayPasses[k].msec = dayPasses[k - 1].msec + 1;
        // A pass at or past kMSecsPerDay is dropped, so no stamp shows hour 24.
        for (const Pass& p : dayPasses)
          if (p.msec < platform::kMSecsPerDay) insert(day, e.id, p);
      }
    }
    // Door alarms that belong to no person, at three different seconds of each day.
    Rng rng(options_.Seed ^ 0xD00Au);
    // Each alarm has person 0, a random door 1..7, mode 0 and event 17; the retry loop keeps the
    // three seconds of one day distinct.
    for (int day = 0; day < options_.Days; ++day) {
      int seconds[3];
      for (int k = 0; k < 3; ++k) {
        do {
          seconds[k] = rng.Uniform(0, 86399);
        } while (std::find(seconds, seconds + k, seconds[k]) != seconds + k);
        insert(day, 0, {seconds[k] * 1000, db::kZoneNone, rng.Uniform(1, 7), 0, 17, 0, "Тревога двери"});
      }
    }
  }

  // Writes reasons_ after WritePasses has filled it, with operatorFio_ as the operator of every
  // row.
  void WriteReasons() {
    Statement reason(db_, R"(INSERT INTO "REASON" ("EMPLOYEEID", "REASON", "DATESTART", "DATEEND",
 "TIMESTART", "TIMEEND", "COMMENTS", "GOODTIME", "BUTNOTCALC", "OPERATOR")
 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    // In the order operators would have entered them: by date.
    std::stable_sort(reasons_.begin(), reasons_.end(),
                     [](const Reason& x, const Reason& y) { return x.firstDay < y.firstDay; });
    // Dates come from day offsets, so an absence that began before the log gets dates before its
    // first day. GOODTIME is stored as the text True or False, BUTNOTCALC as 0 or 1.
    for (const Reason& r : reasons_) {
      reason.Int(1, r.employee).Text(2, r.text).Text(3, DateText(from_ + r.firstDay))
          .Text(4, DateText(from_ + r.lastDay)).Text(5, TimeText(r.fromMinute))
          .Text(6, TimeText(r.toMinute, r.toSecond)).Text(7, r.comment)
          .Text(8, r.goodTime ? "True" : "False").Int(9, r.butNotCalc ? 1 : 0).Text(10, operatorFio_)
          .Run();
      ++summary_.Reasons;
    }
  }

  sqlite3* db_;
  DemoOptions options_;
  TDateTime from_ = 0;
  int year_ = 0;
  // Day types for each window id, 384 slots each, laid out by Slot.
  std::map<int, std::array<uint8_t, 384>> calendars_;
  std::vector<std::string> dayText_;
  std::vector<Employee> employees_;
  std::vector<Reason> reasons_;
  std::string operatorFio_;
  DemoSummary summary_;
};

}  // namespace

// Gives a window's day types for a year. All slots start as the weekday type; the office,
// warehouse and all-day windows mark the listed holidays, and the night window gets a four-day
// cycle. The spare window keeps only weekday types.
std::array<uint8_t, 384> DemoCalendar(int windowId, int year) {
  std::array<uint8_t, 384> types;
  types.fill(kWeekdayType);
  switch (windowId) {
    case kWindowOffice:
    case kWindowWarehouse:
    case kWindowAllDay:
      for (const auto& [m, d] : kHolidays) types[Slot(m, d)] = kHolidayType;
      break;
    case kWindowNight: {
      // Two nights on, two off: each night starts on one day and ends on the next.
      int k = 0;
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= platform::DaysInMonth(year, m); ++d) types[Slot(m, d)] = k++ % 4 + 1;
      break;
    }
    default:
      break;
  }
  return types;
}

// Packs two day types per byte, each stored minus one in four bits: the even slot in the low half,
// the odd slot in the high half. Types 1 and 15 become 0x00 | (14 << 4) = 0xE0.
std::vector<uint8_t> EncodeCalendar(const std::array<uint8_t, 384>& dayTypes) {
  std::vector<uint8_t> bytes(db::kCalendarBytes);
  for (int j = 0; j < db::kCalendarBytes; ++j) {
    // The mask keeps each value to four bits, so a type of 0 would be stored as 0x0F.
    const int even = (dayTypes[2 * j] - 1) & 0x0F;
    const int odd = (dayTypes[2 * j + 1] - 1) & 0x0F;
    bytes[j] = static_cast<uint8_t>(even | (odd << 4));
  }
  return bytes;
}

// Checks the options, creates the schema, writes all rows in one transaction, and builds the
// indexes after the commit.
DemoSummary GenerateDemoDatabase(sqlite3* db, const DemoOptions& options) {
  if (options.Employees < 1) throw std::runtime_error("The demo needs at least one employee");
  if (options.Days < 1) throw std::runtime_error("The demo needs at least one day");
  std::string error;
  // The schema is created before BEGIN, outside the transaction that a failure rolls back.
  if (!CreateSchema(db, error)) throw std::runtime_error(error);
  Exec(db, "BEGIN");
  try {
    Generator generator(db, options);
    DemoSummary summary = generator.Run();
    Exec(db, "COMMIT");
    // The indexes are built once over the finished tables rather than updated with every insert.
    if (!CreateIndexes(db, error)) throw std::runtime_error(error);
    return summary;
  } catch (...) {
    // The rollback's own result is ignored, and the original exception is rethrown unchanged.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Returns the first and last day of the pass log, or nothing when the table is empty or a stamp
// does not begin with a date that ParseDateArgument accepts.
std::optional<DemoPeriod> PassLogDays(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  // Because the stamps are fixed-width text, min and max give the earliest and the latest time.
  if (sqlite3_prepare_v2(db, R"(SELECT min("TimeVal"), max("TimeVal") FROM "pLogData")", -1, &stmt,
                         nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  std::optional<DemoPeriod> days;
  // The time stamps are text, "YYYY-MM-DD hh:mm:ss.zzz": the date is their first ten characters.
  const auto dayOf = [stmt](int column, platform::TDateTime& day) {
    // On an empty table min and max are NULL, the text pointer is null, and dayOf fails.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text && platform::ParseDateArgument(std::string_view(text).substr(0, 10), day);
  };
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    DemoPeriod period;
    if (dayOf(0, period.From) && dayOf(1, period.To)) days = period;
  }
  sqlite3_finalize(stmt);
  return days;
}

// Picks the last calendar month lying wholly inside the log: the month of its last day when that
// day ends the month, otherwise the month before. A log ending on the 15th of a month takes the
// previous month, and stepping back from January gives December of the year before. If that month
// starts before the log does, the whole log is returned instead.
DemoPeriod LastWholeMonth(const DemoPeriod& log) {
  int y = 0, m = 0, d = 0;
  platform::DecodeDate(log.To, y, m, d);
  // The month of the last day, unless the log ends before that month does.
  if (d != platform::DaysInMonth(y, m)) {
    if (--m == 0) {
      m = 12;
      --y;
    }
  }
  const DemoPeriod month{platform::EncodeDate(y, m, 1),
                         platform::EncodeDate(y, m, platform::DaysInMonth(y, m))};
  return month.From >= log.From ? month : log;
}

// Writes the demo to a new file at path and never replaces one. Rows go into a temporary file
// beside it, which is linked to path only after SQLite has closed it successfully.
DemoSummary WriteDemoDatabase(const std::string& path, const DemoOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An error while checking also counts as existing, so a path that cannot be inspected is
  // refused.
  if (fs::exists(path, ec) || ec)
    throw std::runtime_error(path + " already exists; remove it or choose another file");
  // The process id keeps concurrent runs on separate temporary files; a leftover file with the
  // same name is removed first.
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  fs::remove(temp, ec);

  sqlite3* db = nullptr;
  const bool opened = sqlite3_open(temp.c_str(), &db) == SQLITE_OK;
  // Closes the connection and deletes the temporary file; used on every failure path while the
  // connection is open.
  auto cleanup = [&] {
    sqlite3_close(db);
    fs::remove(temp, ec);
  };
  if (!opened) {
    // The message is built before cleanup, since sqlite3_errmsg needs the handle that cleanup
    // closes.
    const std::string message = "Cannot create " + temp + ": " + sqlite3_errmsg(db);
    cleanup();
    throw std::runtime_error(message);
  }
  DemoSummary summary;
  try {
    // A new file that is renamed into place at the end needs no journal.
    Exec(db, "PRAGMA journal_mode = OFF");
    // Without synchronous writes a crash may leave a broken temporary file, but path is only
    // linked after a successful close.
    Exec(db, "PRAGMA synchronous = OFF");
    summary = GenerateDemoDatabase(db, options);
  } catch (...) {
    cleanup();
    throw;
  }
  // The result of closing is checked, since pending writes can still fail there. db is then
  // cleared, as the handle is no longer usable.
  if (sqlite3_close(db) != SQLITE_OK) {
    db = nullptr;
    fs::remove(temp, ec);
    throw std::runtime_error("Cannot finish writing " + temp);
  }
  db = nullptr;
  // link() refuses to replace a file that appeared meanwhile, unlike rename().
  if (::link(temp.c_str(), path.c_str()) != 0) {
    // errno is saved before fs::remove can change it.
    const int err = errno;
    fs::remove(temp, ec);
    throw std::runtime_error("Cannot create " + path + ": " + std::strerror(err));
  }
  // Once path is linked, removing the temporary name leaves path as the only name of the file.
  fs::remove(temp, ec);
  return summary;
}

}  // namespace testserver
