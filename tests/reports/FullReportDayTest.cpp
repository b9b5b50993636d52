// The full report's day against the stand-in server: the passes and the reasons come from the
// report's own queries, the schedule from the loaded time windows, and the day values, reason
// texts and intervals reach the kind's EndDay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DayTestSupport.h"
#include "ReportTestSupport.h"
#include "testserver/Loopback.h"
#include "platform/DateTime.h"
#include "reports/EmployeeDayReports.h"

using namespace reports;
using namespace reporttest;
using daytest::Span;
using daytest::Spans;
using daytest::Values;
using platform::EncodeDate;

namespace {

// A kind that keeps what each EndDay sees.
class TDayRecordingReport : public TReasonsReversible<TCalculatedFullReport> {
 public:
  struct DayRecord {
    TDayValues values;
    std::string reason;
    int legitimate;
    std::vector<Span> intervals;
    int32_t nextZone;
  };
  std::vector<DayRecord> Days;

  std::string GetCaption() const override { return "Дни"; }
  std::shared_ptr<client::TQMemTable> CreateTable() override {
    return CreateMemTable(kIdentityColumns);
  }
  TReportColumnVisualInfoList CreateColumnVisualInfo() override {
    return CreateVisualInfoList(kIdentityLooks);
  }
  static void GetCellColor(const platform::TField&, TColor&, TColor&, bool) {}
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }

 protected:
  void BeginEmployee() override {}
  void EndDay() override {
    Days.push_back({Day, DayReason, DayLegitimate, Spans(*DayIntervals),
                    Positions->Items(PositionIndex).Zone});
  }
  void EndEmployee() override {}
};

class FullReportDay : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<testserver::Loopback>();
    server->Exec("INSERT INTO Doors VALUES (1, 'Главный вход')");
    server->Exec("INSERT INTO PLIST (ID, SECTION) VALUES (7, 1)");
    // Monday 9 March 2026: 09:20-13:00 and 14:10-17:30; Tuesday: in at 20:00 for the night;
    // Wednesday: out at 08:00; Thursday: nothing.
    server->Exec(R"(INSERT INTO pLogData VALUES
 ('2026-03-09 09:20:00.000', 7, 1, 5, 32, 1, 0, NULL),
 ('2026-03-09 13:00:00.000', 7, 1, 0, 32, 2, 0, NULL),
 ('2026-03-09 14:10:00.000', 7, 1, 5, 32, 1, 0, NULL),
 ('2026-03-09 17:30:00.000', 7, 1, 0, 32, 2, 0, NULL),
 ('2026-03-10 20:00:00.000', 7, 1, 5, 32, 1, 0, NULL),
 ('2026-03-11 08:00:00.000', 7, 1, 0, 32, 2, 0, NULL))");

    // 09:00-18:00 on every day of the week; the calendar goes by the weekday.
    AddOfficeGroup(1, 9);
    auto employee = MakeEmployee(7, "Иванов И. И.", 1);
    h.Domain.Employees.Add(employee);

    params.MaximumHoursAllowed = 24;
  }

  // Access group `id` whose zone 5 ("Офис") keeps startHour:00-18:00 on every day; its time
  // window has the same ID.
  void AddOfficeGroup(int32_t id, int startHour) {
    model::TTimeWindow& window = h.Domain.TimeWindows.Add();
    window.ID = id;
    window.Calendar.fill(15);
    model::TTimeIntervalData& interval = window.Add();
    interval.TimeID = id;
    interval.Start = platform::EncodeTime(startHour, 0, 0, 0);
    interval.Finish = platform::EncodeTime(18, 0, 0, 0);
    interval.SetDays(0x7F);
    model::TAccessGroup& group = h.Domain.AccessGroups.Add();
    group.ID = id;
    model::TAccessZone& zone = group.Zones.Add();
    zone.Index = 5;
    zone.Name = "Офис";
    zone.TimeID = id;
  }

  void AddReasons(const std::string& columns, const std::string& rows) {
    server->Exec("INSERT INTO REASON (" + columns + ") VALUES " + rows);
  }

  // A calculated kind set to run over the period for the domain's employees.
  void Prepare(TCalculatedReport& r, bool filterPath = false) {
    h.Wire(r);
    r.QDBCommand = &server->Command();
    r.Params = &params;
    r.SetPeriod(from, to);
    r.ReportEmployees = h.Domain.Employees;
    r.TardinessThreshold = 0;
    r.OvertimeThreshold = 0;
    r.CalcTardiness = true;
    r.SoftAbsencesMethod = saNone;
    r.MessagesLevel = 1;
    r.OverDayForbidMode = overDayForbidMode;
    r.UseFilterPath = filterPath;
  }

  std::unique_ptr<TDayRecordingReport> Run(bool filterPath = false, bool reverseReasons = false) {
    auto r = std::make_unique<TDayRecordingReport>();
    r->ReverseReasons = reverseReasons;
    Prepare(*r, filterPath);
    r->Execute();
    return r;
  }

  std::unique_ptr<testserver::Loopback> server;
  Harness h;
  model::TProgramParamsUrv params;
  platform::TDateTime from = EncodeDate(2026, 3, 9);  // the period, Monday to Thursday
  platform::TDateTime to = EncodeDate(2026, 3, 12);
  TOverDayForbidMode overDayForbidMode = odIgnore;
};

const char* const kReasonColumns =
    "EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, GOODTIME, BUTNOTCALC, "
    "OPERATOR";

}  // namespace

TEST_F(FullReportDay, DaysFromTheServersPassesAndReasons) {
  // A doctor's visit on Monday 12:00-13:30 (excused), and a leave from Thursday that is excused
  // but not counted.
  AddReasons(kReasonColumns, R"(
 (7, 'Врач', '2026-03-09', '2026-03-09', '12:00:00.000', '13:30:00.000', '', 'True', 0, 'op'),
 (7, 'Отпуск', '2026-03-12', '2026-03-13', '00:00:00.000', '00:00:00.000', '', 'True', 1, 'op'))");

  for (bool filterPath : {false, true}) {
    SCOPED_TRACE(filterPath ? "filters" : "index");
    h.Messages.clear();
    const auto report = Run(filterPath);
    ASSERT_EQ(report->Days.size(), 4u);
    const auto& d = report->Days;

    // Monday: the visit excuses 13:00-13:30 of the gap 13:00-14:10.
    EXPECT_EQ(
        d[0].intervals,
        (std::vector<Span>{{560, 780, 5, 0}, {780, 810, -1, -1, true, true}, {850, 1050, 5, 0}}));
    EXPECT_EQ(
        d[0].values,
        (Values{.perfected = 450, .tardiness = 20, .rundown = 30, .missed = 90, .dayRundown = 30}
             .Array()));
    EXPECT_EQ(d[0].reason, "Врач");
    EXPECT_EQ(d[0].legitimate, 3);
    EXPECT_EQ(d[0].nextZone, -1);

    // Tuesday: evening presence only; the night carries over.
    EXPECT_EQ(d[1].intervals, (std::vector<Span>{{1200, 1440, 5, 5}}));
    EXPECT_EQ(d[1].values, (Values{.perfected = 240, .overtime = 240, .missed = 540}.Array()));
    EXPECT_EQ(d[1].nextZone, 5);

    // Wednesday: present from midnight until 08:00, then away for the working day.
    EXPECT_EQ(d[2].intervals, (std::vector<Span>{{0, 480, 5, 0}}));
    EXPECT_EQ(
        d[2].values,
        (Values{
            .perfected = 480, .rundown = 600, .missed = 540, .matutinal = 480, .dayRundown = 600}
             .Array()));
    EXPECT_EQ(d[2].reason, "");
    EXPECT_EQ(d[2].legitimate, 0);

    // Thursday: on leave that does not count.
    EXPECT_EQ(d[3].intervals, (std::vector<Span>{{540, 1080, -1, -1, false, true}}));
    EXPECT_EQ(d[3].values, Values{}.Array());
    EXPECT_EQ(d[3].reason, "Отпуск");
    EXPECT_EQ(d[3].legitimate, 4);

    EXPECT_EQ(report->Totals[dvPerfected], 450 + 240 + 480);
    for (const Message& m : h.Messages) EXPECT_NE(m.Kind, 1) << m.Text;
  }
}

// A REASON table the connection could not upgrade has no time range and no BUTNOTCALC: its
// reasons still count, a one-day reason covering no time.
TEST_F(FullReportDay, ReasonsOfATableWithoutTimeColumns) {
  server->Exec("DROP TABLE REASON");
  server->Exec(R"(CREATE TABLE "REASON" ("ID" INTEGER PRIMARY KEY AUTOINCREMENT,
 "EMPLOYEEID" INTEGER, "REASON" VARCHAR(20), "DATESTART" DATE, "DATEEND" DATE,
 "COMMENTS" VARCHAR(255), "GOODTIME" BOOLEAN, "OPERATOR" VARCHAR(20)))");
  AddReasons("EMPLOYEEID, REASON, DATESTART, DATEEND, COMMENTS, GOODTIME, OPERATOR", R"(
 (7, 'Врач', '2026-03-09', '2026-03-09', '', 'True', 'op'),
 (7, 'Отпуск', '2026-03-12', '2026-03-13', '', 'True', 'op'))");
  const auto report = Run();
  ASSERT_EQ(report->Days.size(), 4u);
  EXPECT_EQ(report->Days[0].values[dvMissed], 120);  // nothing excused on Monday
  EXPECT_EQ(report->Days[0].legitimate, 3);
  EXPECT_EQ(report->Days[3].intervals, (std::vector<Span>{{540, 1080, -1, -1, true, true}}));
  EXPECT_EQ(report->Days[3].values[dvPerfected], 540);  // the leave counts
  EXPECT_EQ(report->Days[3].legitimate, 3);
}

// Employees of two schedules in one run, in either order: each day is measured against the
// employee's own schedule, though the other's was worked out for the same date before.
TEST_F(FullReportDay, EveryEmployeeKeepsHisOwnScheduleForTheSameDate) {
  // A second group whose zone keeps 10:00-18:00; Петров (8) has no passes.
  AddOfficeGroup(2, 10);
  server->Exec("INSERT INTO PLIST (ID, SECTION) VALUES (8, 1)");
  const std::shared_ptr<model::TEmployee> ivanov = h.Domain.Employees.ItemPtr(0);
  const auto petrov = MakeEmployee(8, "Петров П. П.", 2);

  for (bool petrovFirst : {false, true}) {
    SCOPED_TRACE(petrovFirst ? "Петров first" : "Иванов first");
    h.Domain.Employees.Clear();
    h.Domain.Employees.Add(petrovFirst ? petrov : ivanov);
    h.Domain.Employees.Add(petrovFirst ? ivanov : petrov);
    const auto report = Run();
    ASSERT_EQ(report->Days.size(), 8u);
    const size_t ivanovDays = petrovFirst ? 4 : 0, petrovDays = petrovFirst ? 0 : 4;
    // Иванов's Monday against 09:00-18:00: late 20 minutes; away 09:00-09:20, 13:00-14:10 and
    // 17:30-18:00.
    EXPECT_EQ(report->Days[ivanovDays].values[dvTardiness], 20);
    EXPECT_EQ(report->Days[ivanovDays].values[dvMissed], 120);
    // Петров is away for the whole of every day: minutes 600 to 1080, both planned.
    for (size_t d = petrovDays; d < petrovDays + 4; ++d)
      EXPECT_EQ(report->Days[d].values, (Values{.missed = 481}.Array())) << d;
  }
}

// Reasons of one date decide the day whatever order the server returns them in: those of one
// DATESTART are taken in the order they were entered (by ID), and a day is a day with passes
// only with presence, not with the excused time of a reason applied before.
class FullReportDayReasons : public FullReportDay {
 protected:
  void SetUp() override {
    FullReportDay::SetUp();
    // Петров (8) keeps the same 09:00-18:00.
    server->Exec("INSERT INTO PLIST (ID, SECTION) VALUES (8, 1)");
    h.Domain.Employees.Clear();
    h.Domain.Employees.Add(MakeEmployee(8, "Петров П. П.", 1));
  }

  // Петров's days, fed his reasons as the server returns them and the other way round.
  std::vector<std::vector<TDayRecordingReport::DayRecord>> BothOrders() {
    std::vector<std::vector<TDayRecordingReport::DayRecord>> runs;
    for (bool reverse : {false, true}) runs.push_back(Run(false, reverse)->Days);
    return runs;
  }
};

// No passes on Tuesday; a sick leave Tuesday-Thursday and a doctor's visit Tuesday 10:00-11:00,
// both excused, the visit entered first. Taken as a day with passes after the visit, the leave
// was ignored: 1:00 worked, 1:00 late, 7:00 early, 8:00 absent. It is the whole working day.
TEST_F(FullReportDayReasons, ALeaveAfterAVisitOfTheSameDayStillCoversADayWithoutPasses) {
  AddReasons("ID, " + std::string(kReasonColumns), R"(
 (1, 8, 'Врач', '2026-03-10', '2026-03-10', '10:00:00.000', '11:00:00.000', '', 'True', 0, 'op'),
 (2, 8, 'Больничный', '2026-03-10', '2026-03-12', '00:00:00.000', '00:00:00.000', '', 'True', 0,
  'op'))");
  for (const auto& days : BothOrders()) {
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[1].intervals, (std::vector<Span>{{540, 1080, -1, -1, true, true}}));
    EXPECT_EQ(days[1].values, (Values{.perfected = 540}.Array()));
    EXPECT_EQ(days[1].reason, "Врач,Больничный");
    EXPECT_EQ(days[1].legitimate, 3);
    for (size_t d = 2; d < 4; ++d) EXPECT_EQ(days[d].values, (Values{.perfected = 540}.Array()));
  }
}

// In 09:00, out 12:00 on Monday; "Прогул" (not excused) and "Отгул" (excused, not counted), both
// 12:00-18:00. The first entered fixes the day: "Прогул" first leaves the reason state 1 and
// the six hours of "Отгул" count as worked (9:00); "Отгул" first drops the day (0:00, state 4).
TEST_F(FullReportDayReasons, TwoReasonsOfOneDayAreTakenInTheOrderTheyWereEntered) {
  server->Exec(R"(INSERT INTO pLogData VALUES
 ('2026-03-09 09:00:00.000', 8, 1, 5, 32, 1, 0, NULL),
 ('2026-03-09 12:00:00.000', 8, 1, 0, 32, 2, 0, NULL))");
  const char* const truant =
      "8, 'Прогул', '2026-03-09', '2026-03-09', '12:00:00.000', '18:00:00.000', '', 'False', 0, 'op'";
  const char* const dayOff =
      "8, 'Отгул', '2026-03-09', '2026-03-09', '12:00:00.000', '18:00:00.000', '', 'True', 1, 'op'";
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    std::vector<Span> intervals;
    int perfected;
    int legitimate;
    const char* reason;
  };
  const Case cases[] = {
      {"\"Прогул\" entered first", truant, dayOff,
       {{540, 720, 5, 0}, {720, 1080, -1, -1, true, true}}, 540, 1, "Прогул,Отгул"},
      {"\"Отгул\" entered first", dayOff, truant, {{540, 1080, -1, -1, false, true}}, 0, 4,
       "Отгул,Прогул"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->Exec("DELETE FROM REASON");
    AddReasons("ID, " + std::string(kReasonColumns), std::string("(1, ") + c.first + "), (2, " +
                                                         c.second + ")");
    for (const auto& days : BothOrders()) {
      ASSERT_EQ(days.size(), 4u);
      EXPECT_EQ(days[0].intervals, c.intervals);
      EXPECT_EQ(days[0].values, (Values{.perfected = c.perfected}.Array()));
      EXPECT_EQ(days[0].legitimate, c.legitimate);
      EXPECT_EQ(days[0].reason, c.reason);
    }
  }
}

// The day loop's state carries into the period: where it starts does not change a day. Петров (8)
// is inside when the period starts, his last pass one day before it.
class FullReportDayStart : public FullReportDay {
 protected:
  void SetUp() override {
    FullReportDay::SetUp();
    params.SetBackDays(3);
    server->Exec("INSERT INTO PLIST (ID, SECTION) VALUES (8, 1)");
    petrov = MakeEmployee(8, "Петров П. П.", 1);
    h.Domain.Employees.Clear();
    h.Domain.Employees.Add(petrov);
  }

  // Петров's day `day` from a period that starts on `first` and ends on `to`.
  TDayRecordingReport::DayRecord DayFrom(platform::TDateTime first, platform::TDateTime day) {
    from = first;
    const auto report = Run();
    const size_t index = static_cast<size_t>(day - first);
    if (report->Days.size() <= index) {
      ADD_FAILURE() << "no such day";
      return {};
    }
    return report->Days[index];
  }

  std::shared_ptr<model::TEmployee> petrov;
};

// Under the over-midnight ban: in on Sunday at 08:00 with no exit; Monday in 08:39, out 13:07, in
// 13:58, out 18:16. From Friday, the ban ends Sunday with him outside, and Monday is 8:46 worked.
// From Monday he was placed inside: his entry at 08:39 was refused as one into the zone he was in,
// and Monday lost its morning (4:18 worked and 4:58 late by the first and last pass, 8:25 by the
// working day).
TEST_F(FullReportDayStart, UnderTheOverMidnightBanThePeriodStartsOutside) {
  server->Exec(R"(INSERT INTO pLogData VALUES
 ('2026-03-08 08:00:00.000', 8, 1, 5, 32, 1, 0, NULL),
 ('2026-03-09 08:39:00.000', 8, 1, 5, 32, 1, 0, NULL),
 ('2026-03-09 13:07:00.000', 8, 1, 0, 32, 2, 0, NULL),
 ('2026-03-09 13:58:00.000', 8, 1, 5, 32, 1, 0, NULL),
 ('2026-03-09 18:16:00.000', 8, 1, 0, 32, 2, 0, NULL))");
  petrov->OverDayForbidden = true;
  to = EncodeDate(2026, 3, 9);
  for (const TOverDayForbidMode mode : {odPlannedDay, odFirstLastPass, odFirstLastPassInPlan}) {
    for (const platform::TDateTime first : {EncodeDate(2026, 3, 6), EncodeDate(2026, 3, 9)}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " from " + platform::DateToStr(first));
      overDayForbidMode = mode;
      const auto monday = DayFrom(first, EncodeDate(2026, 3, 9));
      EXPECT_EQ(monday.intervals, (std::vector<Span>{{519, 787, 5, 0}, {838, 1096, 5, 0}}));
      // 268 + 258 worked; 21 before 09:00, 16 after 18:00, 51 away at lunch.
      EXPECT_EQ(monday.values,
                (Values{.perfected = 526, .overtime = 16, .missed = 51, .matutinal = 21}.Array()));
    }
  }
}

// The simple report about an employee keeps for all its days the position found before the
// period, also under the over-midnight ban: in on Sunday at 08:00 with no exit and no pass on
// Monday, Петров spends Monday inside, as on every day without an entry: his morning overtime is
// the 9:00 before the planned start, and he is neither late nor absent. The full kind starts him
// outside and finds him absent the whole planned day, 09:00 to 18:00 (9:01).
TEST_F(FullReportDayStart, TheSimpleReportKeepsHimInsideUnderTheOverMidnightBan) {
  server->Exec("INSERT INTO pLogData VALUES ('2026-03-08 08:00:00.000', 8, 1, 5, 32, 1, 0, NULL)");
  petrov->OverDayForbidden = true;
  to = EncodeDate(2026, 3, 9);
  for (const TOverDayForbidMode mode : {odPlannedDay, odFirstLastPass, odFirstLastPassInPlan}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    overDayForbidMode = mode;
    h.log.clear();
    TAboutEmployeeSimpleReport simple;
    Prepare(simple);
    simple.Execute();
    ASSERT_NE(simple.Table, nullptr);
    // The date, late, absent, no reason, morning overtime; the first and last minute are not
    // this kind's.
    EXPECT_EQ(TableRows(*simple.Table), std::vector<std::string>{"8|Петров П. П.|80|Отдел|Фирма|"
                                                                 "09.03.2026|0:00|0:00|||9:00|||"});
    EXPECT_EQ(DayFrom(from, to).values, (Values{.missed = 541}.Array()));
  }
}

// Under a limit of 24 hours the stay counts from his last arrival, also from before the period:
// from Tuesday it starts with Monday's hours, not at 0, and trips where it trips from Monday.
TEST_F(FullReportDayStart, TheStayCountsFromTheLastArrivalBeforeThePeriod) {
  params.MaximumHoursAllowed = 24;
  to = EncodeDate(2026, 3, 11);
  const platform::TDateTime wednesday = EncodeDate(2026, 3, 11);
  struct Case {
    const char* name;
    const char* passes;
    Values wednesday;
  };
  const Case cases[] = {
      // In Monday 08:00, no exit: 16:00 + 24:00 passes the limit at Tuesday's end, so Wednesday
      // finds him outside (9:01 absent); counted from 0 on Tuesday, it showed 24:00 worked.
      {"in on Monday at 08:00 for good", "('2026-03-09 08:00:00.000', 8, 1, 5, 32, 1, 0, NULL)",
       {.missed = 541}},
      // In Monday 20:00, out Wednesday 06:00, then 09:00-18:00: 4:00 + 24:00 passes the limit, the
      // exit at 06:00 finds him outside and Wednesday is 9:00; from Tuesday it showed 15:00.
      {"in on Monday at 20:00, out on Wednesday at 06:00", R"(
 ('2026-03-09 20:00:00.000', 8, 1, 5, 32, 1, 0, NULL),
 ('2026-03-11 06:00:00.000', 8, 1, 0, 32, 2, 0, NULL),
 ('2026-03-11 09:00:00.000', 8, 1, 5, 32, 1, 0, NULL),
 ('2026-03-11 18:00:00.000', 8, 1, 0, 32, 2, 0, NULL))",
       {.perfected = 540}},
  };
  for (const Case& c : cases) {
    server->Exec("DELETE FROM pLogData WHERE HozOrgan = 8");
    server->Exec(std::string("INSERT INTO pLogData VALUES ") + c.passes);
    for (const platform::TDateTime first : {EncodeDate(2026, 3, 9), EncodeDate(2026, 3, 10)}) {
      SCOPED_TRACE(std::string(c.name) + ", from " + platform::DateToStr(first));
      EXPECT_EQ(DayFrom(first, wednesday).values, c.wednesday.Array());
    }
  }
}
