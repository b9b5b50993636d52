// Calculated reports against the stand-in server: the pass-event query, the positions before the
// period, the reasons, and the day loop, with a small organisation written for the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReportTestSupport.h"
#include "tests/common/ScopedClock.h"
#include "testserver/Loopback.h"
#include "platform/DateTime.h"
#include "reports/CalculatedReport.h"
#include "resources/ClientStrings.h"
#include "resources/ReportStrings.h"
#include "tests/common/ProgramSql.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDate;
using platform::EncodeDateTime;

namespace {

class ReportData : public testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<testserver::Loopback>();
    FillServer();
    BuildDomain();
    params.SetBackDays(3);
  }

  void FillServer() {
    // No person rows: a selection by hand names the employees on the pass table's own column.
    server->Exec("INSERT INTO Doors VALUES (1, 'Главный вход'), (2, 'Склад')");
    // TimeVal, HozOrgan, DoorIndex, AccessZoneIndex, Event, Mode, Sign, Remark.
    server->Exec(R"(INSERT INTO pLogData VALUES
 ('2026-03-09 08:00:00.000', 5, 1, 1, 32, 1, 0, NULL),
 ('2026-03-09 18:00:00.000', 5, 2, 2, 32, 1, 0, NULL),
 ('2026-03-10 09:00:00.000', 5, 1, 0, 32, 2, 0, NULL),
 ('2026-03-10 12:30:00.000', 5, 1, 1, 32, 1, 0, 'обед'),
 ('2026-03-10 13:00:00.000', 5, 1, 1, 77, 1, 0, 'не проход'),
 ('2026-03-11 13:00:00.000', 5, 1, -1, 32, 1, 0, 'вне зон'),
 ('2026-03-12 07:45:00.000', 5, 1, 0, 32, 2, 0, NULL),
 ('2026-03-08 20:00:00.000', 9, 1, 3, 32, 1, 0, NULL),
 ('2026-03-11 10:00:00.000', 9, 1, 1, 32, 1, 0, NULL),
 ('2026-03-07 17:00:00.000', 12, 2, 0, 32, 2, 0, NULL),
 ('2026-03-09 19:00:00.000', 12, 1, 3, 32, 3, 0, 'отказ'),
 ('2026-03-12 23:59:00.000', 12, 2, 3, 32, 1, 0, NULL),
 ('2026-03-09 10:00:00.000', 20, 1, 1, 32, 1, 0, NULL),
 ('2026-03-10 10:00:00.000', 30, 1, 1, 32, 1, 0, NULL))");
    // EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, TIMEEND, COMMENTS, GOODTIME,
    // BUTNOTCALC, OPERATOR.
    server->Exec(R"(INSERT INTO REASON (EMPLOYEEID, REASON, DATESTART, DATEEND, TIMESTART, TIMEEND,
 COMMENTS, GOODTIME, BUTNOTCALC, OPERATOR) VALUES
 (5, 'Отпуск', '2026-03-01', '2026-03-10', '00:00:00.000', '00:00:00.000', '', 'True', 0, 'op'),
 (9, 'Врач', '2026-03-11', '2026-03-11', '09:00:00.000', '11:00:00.000', '', 'True', 0, 'op'),
 (5, 'Командировка', '2026-03-12', '2026-03-20', '00:00:00.000', '00:00:00.000', '', 'True', 0, 'op'),
 (12, 'Прошлое', '2026-02-01', '2026-02-05', '00:00:00.000', '00:00:00.000', '', 'True', 0, 'op'),
 (30, 'Чужое', '2026-03-10', '2026-03-10', '09:00:00.000', '10:00:00.000', '', 'True', 0, 'op'))");
  }

  void BuildDomain() {
    auto& office = h.Domain.AccessGroups.Add();
    office.ID = 1;
    office.Zones.Add().Index = 1;
    office.Zones.Items(0).Name = "Офис";
    office.Zones.Add().Index = 2;
    office.Zones.Items(1).Name = "Склад";
    auto& shop = h.Domain.AccessGroups.Add();
    shop.ID = 2;
    shop.Zones.Add().Index = 0;  // the outside world, listed under a name of its own
    shop.Zones.Items(0).Name = "Проходная";
    shop.Zones.Add().Index = 3;
    shop.Zones.Items(1).Name = "Цех";
    h.Domain.Employees.Add(MakeEmployee(5, "Иванов И. И.", 1));
    h.Domain.Employees.Add(MakeEmployee(9, "Петров П. П.", 1));
    h.Domain.Employees.Add(MakeEmployee(12, "Сидоров С. С.", 2));
    h.Domain.Employees.Add(MakeEmployee(20, "Бездомный Б. Б.", 99));  // group 99 is not loaded
  }

  // A run over 10-12 March of the four employees chosen by hand.
  std::unique_ptr<TTestCalculatedReport> MakeReport() {
    auto r = std::make_unique<TTestCalculatedReport>();
    h.Wire(*r);
    r->QDBCommand = &server->Command();
    r->Params = &params;
    r->SetPeriod(EncodeDate(2026, 3, 10), EncodeDate(2026, 3, 12));
    r->ReportEmployees = h.Domain.Employees;
    r->TardinessThreshold = 0;
    r->OvertimeThreshold = 0;
    r->MessagesLevel = 0;
    return r;
  }

  // The recorded statement that contains the text.
  testserver::RecordedStatement Statement(const std::string& part) {
    for (const auto& s : server->Engine().Recorder().Snapshot())
      if (s.sql.find(part) != std::string::npos) return s;
    ADD_FAILURE() << "no statement with " << part;
    return {};
  }

  std::vector<std::string> Column(client::TQMemTable& table, const char* name) {
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next())
      values.push_back(table.FieldByName(name).AsString());
    return values;
  }

  std::unique_ptr<testserver::Loopback> server;
  Harness h;
  model::TProgramParamsUrv params;
  testcommon::ScopedClock clock{EncodeDateTime(2026, 3, 13, 8, 0, 0, 0)};
};

}  // namespace

TEST_F(ReportData, PositionsComeFromTheLastPassBeforeThePeriod) {
  // Ivanov's stay since 08:00 on the 9th (16:00 at the start) is within the limit: he starts
  // where his last pass put him.
  params.MaximumHoursAllowed = 24;
  auto report = MakeReport();
  report->Execute();
  ASSERT_EQ(h.log.back(), "Cursor default");
  ASSERT_NE(std::find(h.log.begin(), h.log.end(), "OnReady window"), h.log.end());

  struct Expected {
    int32_t id, zone, door;
  };
  const Expected expected[] = {
      {5, 2, 2},    // 9 March 18:00 into the warehouse, a zone of his group
      {9, -1, 1},   // 8 March into zone 3, which his group does not grant: outside
      {12, -1, 2},  // 7 March out to zone 0: outside; a refused pass places nobody
      {20, -1, 1},  // his group is not loaded: outside
  };
  ASSERT_EQ(report->StartPositions.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(report->StartPositions[i].EmployeeId, expected[i].id);
    EXPECT_EQ(report->StartPositions[i].Zone, expected[i].zone) << expected[i].id;
    EXPECT_EQ(report->StartPositions[i].Door, expected[i].door) << expected[i].id;
  }

  // The search reaches back BackDays days; both ends keep DateFrom's time of day.
  const auto positions = Statement("POSITIONDAY");
  ASSERT_EQ(positions.params.size(), 2u);
  EXPECT_EQ(positions.params[0].real, testcommon::SentPeriodFrom(EncodeDate(2026, 3, 7)));
  EXPECT_EQ(positions.params[1].real, testcommon::SentPeriodFrom(EncodeDate(2026, 3, 9)));

  // Warnings: a last pass two or more days back (whatever its zone), and the missing group. The
  // day algorithm's own warnings follow the first day's opening trace.
  const auto firstDay = std::find_if(h.Messages.begin(), h.Messages.end(), [](const Message& m) {
    return m.Text.rfind("= Сотрудник", 0) == 0;
  });
  std::vector<Message> warnings;
  std::copy_if(h.Messages.begin(), firstDay, std::back_inserter(warnings),
               [](const Message& m) { return m.Kind == 1; });
  EXPECT_EQ(
      warnings,
      (std::vector<Message>{
          {1, "Сорудник Петров П. П. на дату 10.03.2026 находился на рабочем месте больше суток"},
          {1, "Сорудник Сидоров С. С. на дату 10.03.2026 находился на рабочем месте больше суток"},
          {1,
           "Сотрудник Бездомный Б. Б.: его группа доступа не загружена, он считается "
           "находящимся вне зон"}}));
}

// Only entries and exits are read as passes, and only they place an employee: Sidorov's refused
// pass into the shop on the evening of the 9th leaves him outside, so the 10th is the same day
// whether the period starts on it or on the 9th: nothing worked (no zone plans any work).
TEST_F(ReportData, ARefusedPassBeforeThePeriodPlacesNobody) {
  std::vector<TDayValues> tenth;
  for (int first : {10, 9}) {
    auto report = MakeReport();
    report->DateFrom = PeriodDateFrom(EncodeDate(2026, 3, first));
    report->ReportEmployees.Clear();
    report->ReportEmployees.Add(h.Domain.Employees.ItemPtr(2));
    report->Execute();
    ASSERT_EQ(report->StartPositions.size(), 1u);
    EXPECT_EQ(report->StartPositions[0].Zone, -1) << first;
    EXPECT_EQ(report->StartPositions[0].Door, 2) << first;  // of the exit on the 7th
    ASSERT_EQ(report->DayValues.size(), 13u - first);
    tenth.push_back(report->DayValues[10 - first]);
  }
  EXPECT_EQ(tenth, std::vector<TDayValues>(2, TDayValues{}));
}

TEST_F(ReportData, OneBackDaySearchesTheDayBeforeOnly) {
  params.SetBackDays(1);
  params.MaximumHoursAllowed = 24;  // Ivanov's stay of 16:00 leaves him inside
  auto report = MakeReport();
  report->Execute();
  // "Start" and "Finish" are both 9 March 00:00:01.001.
  const auto positions = Statement("POSITIONDAY");
  ASSERT_EQ(positions.params.size(), 2u);
  EXPECT_EQ(positions.params[0].real, testcommon::SentPeriodFrom(EncodeDate(2026, 3, 9)));
  EXPECT_EQ(positions.params[1].real, testcommon::SentPeriodFrom(EncodeDate(2026, 3, 9)));
  // The pass of 8 March is no longer seen.
  ASSERT_EQ(report->StartPositions.size(), 4u);
  EXPECT_EQ(report->StartPositions[1].Door, -1);
  EXPECT_EQ(report->StartPositions[0].Zone, 2);
  for (const Message& m : h.Messages) EXPECT_EQ(m.Text.find("больше суток"), std::string::npos);
}

TEST_F(ReportData, TheDayLoopGivesEveryEmployeeDayItsPassesAndReasons) {
  auto report = MakeReport();
  report->Execute();
  client::TQMemTable& table = *report->Table;
  ASSERT_EQ(table.RecordCount(), 12);  // four employees, three days each, days without passes too

  EXPECT_EQ(Column(table, "ID"), (std::vector<std::string>{"5", "5", "5", "9", "9", "9", "12", "12",
                                                           "12", "20", "20", "20"}));
  EXPECT_EQ(Column(table, "DAY"),
            (std::vector<std::string>{"10.03.2026", "11.03.2026", "12.03.2026", "10.03.2026",
                                      "11.03.2026", "12.03.2026", "10.03.2026", "11.03.2026",
                                      "12.03.2026", "10.03.2026", "11.03.2026", "12.03.2026"}));
  // Each day sees its employee's passes of that calendar day in time order; passes of other
  // events, zone -1 and other employees are not there.
  EXPECT_EQ(Column(table, "PASSES"),
            (std::vector<std::string>{"0@10.03.2026 9:00:00 1@10.03.2026 12:30:00 ", "",
                                      "0@12.03.2026 7:45:00 ", "", "1@11.03.2026 10:00:00 ", "", "",
                                      "", "3@12.03.2026 23:59:00 ", "", "", ""}));
  // The reasons of the period that belong to the employee, by start date.
  EXPECT_EQ(Column(table, "REASONS"),
            (std::vector<std::string>{"Отпуск Командировка ", "Отпуск Командировка ",
                                      "Отпуск Командировка ", "Врач ", "Врач ", "Врач ", "", "", "",
                                      "", "", ""}));
  EXPECT_EQ(report->Hooks.front(), "Begin 5");
  // No zone has a time window, so no day has planned work. The limit of continuous presence is
  // 0 hours here: Ivanov's stay since 08:00 on the 9th would have sent him outside at the end of
  // that day, so the period finds him outside and his exit at 9:00 is refused; he is in the
  // office from 12:30 on (690 minutes, all of it overtime). His stay of 11:30 at midnight is over
  // the limit again: the 11th finds him outside, and so does his exit on the 12th.
  EXPECT_EQ(std::vector<std::string>(report->Hooks.begin(), report->Hooks.begin() + 5),
            (std::vector<std::string>{"Begin 5", "Day 5 10.03.2026", "Day 5 11.03.2026",
                                      "Day 5 12.03.2026", "End 5 690"}));

  // At level 0 every day opens with two traces; the zone name comes from the employee's group.
  std::vector<std::string> traces;
  for (const Message& m : h.Messages) {
    if (m.Kind == 0 && (m.Text.rfind("= Сотрудник", 0) == 0 || m.Text.rfind("В 00:00", 0) == 0))
      traces.push_back(m.Text);
  }
  ASSERT_EQ(traces.size(), 12u * 2u);
  EXPECT_EQ(h.Messages.front().Text, "=== Проверочный отчёт === 13.03.2026 8:00:00 ===");
  EXPECT_EQ(traces[0],
            "= Сотрудник \"Иванов И. И.\", число \"10.03.2026\" ================================");
  EXPECT_EQ(traces[1], "В 00:00 находился в зоне \"Внешний мир\"");  // sent out by the limit
  EXPECT_EQ(traces[3], "В 00:00 находился в зоне \"Внешний мир\"");  // and again
  EXPECT_EQ(traces[13], "В 00:00 находился в зоне \"Внешний мир\"");  // Sidorov, zone -1
  EXPECT_EQ(h.Bar.Position, 0);
}

TEST_F(ReportData, TheZoneNameOfTheGroupWinsOverTheDefaults) {
  auto report = MakeReport();
  report->Employee = h.Domain.Employees.ItemPtr(2).get();  // group 2 lists zone 0
  report->Domain = &h.Domain;
  EXPECT_EQ(report->GetZoneName(0), "Проходная");
  EXPECT_EQ(report->GetZoneName(-1), "Внешний мир");
  EXPECT_EQ(report->GetZoneName(3), "Цех");
  EXPECT_EQ(report->GetZoneName(7), "Неопределенная зона 7. Ошибка программы!");
  report->Employee = h.Domain.Employees.ItemPtr(0).get();  // group 1 does not
  EXPECT_EQ(report->GetZoneName(0), "Внешний мир");
  report->Employee = h.Domain.Employees.ItemPtr(3).get();  // no group loaded
  EXPECT_EQ(report->GetZoneName(2), "Неопределенная зона 2. Ошибка программы!");
}

TEST_F(ReportData, TracesAreNotBuiltAboveLevelZero) {
  auto report = MakeReport();
  report->MessagesLevel = 1;
  report->Execute();
  // Only the opening line is sent whatever the level; the warnings stay: three of the positions
  // and eleven of the days (work on a date without planned work 3 times, the limit of continuous
  // presence, which is 0 hours here, after each of those days with two warnings, two exits while
  // outside).
  EXPECT_EQ(std::count_if(h.Messages.begin(), h.Messages.end(),
                          [](const Message& m) { return m.Kind == 0; }),
            1);
  EXPECT_EQ(std::count_if(h.Messages.begin(), h.Messages.end(),
                          [](const Message& m) { return m.Kind == 1; }),
            14);
}

TEST_F(ReportData, TheFreeWorkPlanRuleClearsViolationsAndMayFoldOvertimeIn) {
  struct Case {
    bool allow;
    bool freePlan;
    bool includeOvertime;
    TDayValues after;
  };
  // The day algorithm leaves PERFECTED 480, TARDINESS 15, OVERTIME 60, RUNDOWN 10, MISSED 20,
  // MATUTINALOVERTIME 30, SOFTABSENCES 5, DAYRUNDOWN 3, DAYTARDINESS 2.
  const TDayValues day = {480, 15, 60, 10, 20, 30, 5, 3, 2};
  const Case cases[] = {
      {true, true, false, {570, 0, 0, 0, 0, 0, 0, 0, 0}},
      {true, true, true, {480, 0, 0, 0, 0, 0, 0, 0, 0}},
      {false, true, false, day},
      {true, false, false, day},
  };
  for (const Case& c : cases) {
    h.Domain.Employees.Items(0).FreeWorkPlan = c.freePlan;
    auto report = MakeReport();
    report->ReportEmployees.Clear();
    report->ReportEmployees.Add(h.Domain.Employees.ItemPtr(0));
    report->DateTo = PeriodDateTo(EncodeDate(2026, 3, 10));
    report->AllowFreeWorkPlan = c.allow;
    report->IncludeOvertimeInAll = c.includeOvertime;
    report->DayHook = [&](TTestCalculatedReport& r) { r.Day = day; };
    report->Execute();
    ASSERT_EQ(report->DayValues.size(), 1u);
    EXPECT_EQ(report->DayValues[0], c.after) << c.allow << c.freePlan << c.includeOvertime;
    EXPECT_EQ(report->Hooks.back(), "End 5 " + std::to_string(c.after[0]));  // the totals
  }
}

TEST_F(ReportData, AStopInTheDayLoopStillEndsTheEmployee) {
  auto report = MakeReport();
  report->DayHook = [](TTestCalculatedReport& r) {
    if (r.Hooks.size() == 2) r.Terminate();  // during the second day of the first employee
  };
  report->Execute();
  EXPECT_EQ(report->Hooks, (std::vector<std::string>{"Begin 5", "Day 5 10.03.2026",
                                                     "Day 5 11.03.2026", "End 5 690"}));
  EXPECT_EQ(report->Table->RecordCount(), 2);
  EXPECT_NE(std::find(h.log.begin(), h.log.end(), "OnTerminated window"), h.log.end());
}

TEST_F(ReportData, AStopDuringThePositionsEndsBeforeAnyWindow) {
  auto report = MakeReport();
  h.Host.OnProcessMessages = [&] {
    if (h.Label.Texts.back() == "Обработка позиции Петров П. П.") report->Terminate();
  };
  report->Execute();
  EXPECT_EQ(h.log, (std::vector<std::string>{"Cursor busy", "Progress max 4", "OnTerminated nil",
                                             "Cursor default"}));
  EXPECT_TRUE(report->Hooks.empty());
  EXPECT_EQ(report->Positions, nullptr);  // closed
}

TEST_F(ReportData, AnEmployeeWithoutAPositionIsTakenAsOutside) {
  auto report = MakeReport();
  report->AfterOpen = [](TTestCalculatedReport& r) { r.Positions->Clear(); };
  report->Execute();
  ASSERT_EQ(report->StartPositions.size(), 4u);
  for (const auto& p : report->StartPositions) EXPECT_EQ(p.Zone, -1);
  EXPECT_NE(std::find(h.Messages.begin(), h.Messages.end(),
                      Message{1,
                              "Сотрудник Иванов И. И.: нет сведений о его местоположении, он "
                              "считается находящимся вне зон"}),
            h.Messages.end());
}

TEST_F(ReportData, AFailingReasonsQueryEndsTheRunThroughOnError) {
  server->Exec("DROP TABLE REASON");
  auto report = MakeReport();
  report->Execute();
  EXPECT_EQ(h.log, (std::vector<std::string>{"Cursor busy", "Progress max 4", "OnError",
                                             "OnReady nil", "Cursor default"}));
}

// What ended a failed run is kept as its text, whichever statement failed: the server's own
// text for a statement it refused.
TEST_F(ReportData, AFailedRunKeepsTheTextOfWhatFailed) {
  struct Case {
    const char* name;
    const char* sql;  // run on the server's database first
    const char* statement;  // the statement that fails, as the server's text names it
  };
  const Case cases[] = {
      {"no pass table", "DROP TABLE pLogData", "pLogData"},
      {"no reasons table", "DROP TABLE REASON", "REASON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server = std::make_unique<testserver::Loopback>();
    FillServer();
    server->Exec(c.sql);
    std::string atError;
    auto report = MakeReport();
    report->OnError = [&] { atError = report->ErrorText; };
    report->Execute();
    EXPECT_NE(atError.find(c.statement), std::string::npos) << atError;
    EXPECT_EQ(report->ErrorText, atError);
  }
}

// A REASON table may lack the time range, BUTNOTCALC and OPERATOR, as an older one does, and the
// run goes on; without any other column the figures would come out wrong, so the run fails and
// its text names the column (the server's own text, for a column the statement names).
TEST_F(ReportData, AReasonsTableWithoutAColumnTheFiguresNeedFailsTheRunWithItsName) {
  struct Case {
    const char* column;
    bool needed;
  };
  const Case cases[] = {{"EMPLOYEEID", true}, {"REASON", true},     {"DATESTART", true},
                        {"DATEEND", true},    {"GOODTIME", true},   {"TIMESTART", false},
                        {"TIMEEND", false},   {"BUTNOTCALC", false}, {"OPERATOR", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    server = std::make_unique<testserver::Loopback>();
    FillServer();
    server->Exec("DROP INDEX IF EXISTS \"REASON_Employee\"");
    server->Exec("ALTER TABLE REASON DROP COLUMN " + std::string(c.column));
    auto report = MakeReport();
    bool failed = false;
    report->OnError = [&] { failed = true; };
    report->Execute();
    EXPECT_EQ(failed, c.needed) << report->ErrorText;
    std::string text = report->ErrorText;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    if (c.needed) {
      EXPECT_NE(text.find(c.column), std::string::npos) << report->ErrorText;
    } else {
      ASSERT_NE(report->Table, nullptr);
      EXPECT_EQ(report->Table->RecordCount(), 12);
    }
  }
}

// A link lost while the pass events are fetched ends the run at once with that reason: the run
// neither takes the table left closed for an empty one nor waits for the client to give up on
// the server before its next statement.
TEST_F(ReportData, ALinkLostDuringTheFetchEndsTheRunWithItsReason) {
  server.reset();
  testserver::LoopbackOptions options;
  options.ConnectNow = false;
  server = std::make_unique<testserver::Loopback>(options);
  FillServer();
  // The client never gives up on the server by itself: only the lost link can end the wait.
  server->Client().SetTiming({std::chrono::hours(1), std::chrono::milliseconds(100),
                              std::chrono::milliseconds(1000)});
  server->Client().SetTimeControlIn(0);
  ASSERT_TRUE(server->Connect());
  testserver::Faults slow;
  slow.SlowStatement = std::chrono::seconds(30);
  server->Server().SetFaults(slow);
  std::thread cut([&] {
    server->Server().WaitUntil(
        [](const testserver::Recording& r) {
          return std::any_of(r.Packets.begin(), r.Packets.end(),
                             [](const auto& p) { return p.Kind == client::pkQuery; });
        },
        std::chrono::seconds(10));
    server->Server().SetFaults({});
    server->Server().DropLinks();  // closes every link as a peer does: end of stream
  });
  auto report = MakeReport();
  report->Execute();
  cut.join();
  EXPECT_EQ(report->ErrorText, res::kQueryAborted);
  EXPECT_EQ(std::find(h.Label.Texts.begin(), h.Label.Texts.end(), res::kPositionsStatus),
            h.Label.Texts.end())
      << "the run went on to the positions";
}

TEST_F(ReportData, TheFilterPathGivesTheSameRowsAndMessages) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<Message>> messages;
  for (bool filterPath : {false, true}) {
    h.Messages.clear();
    auto report = MakeReport();
    report->UseFilterPath = filterPath;
    report->Execute();
    rows.push_back(TableRows(*report->Table));
    messages.push_back(h.Messages);
  }
  ASSERT_EQ(rows[0].size(), 12u);
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(messages[0], messages[1]);
}
