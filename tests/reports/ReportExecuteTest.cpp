// The report run without a server: the parameter check, Execute's order of calls and outcomes,
// the message gate, hidden columns, result tables and the kind table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "client/UQCommand.h"
#include "platform/DateTime.h"
#include "model/uparams.h"
#include "reports/CalculatedReport.h"
#include "reports/DetailedReport.h"
#include "reports/LaunchSettings.h"
#include "reports/Report.h"
#include "reports/StandardFormReport.h"
#include "resources/ReportStrings.h"
#include "tests/common/ScopedClock.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDate;
using platform::EncodeDateTime;

namespace {

// A kind whose data and employees are scripted by the test; it logs where the run goes.
class TScriptedReport : public TReport {
 public:
  explicit TScriptedReport(Log& log) : log_(log) {}

  std::function<void(TScriptedReport&)> OnOpen;
  std::function<void(TScriptedReport&)> OnEmployee;

  void OpenData() override {
    log_.push_back("OpenData");
    if (OnOpen) OnOpen(*this);
  }
  void CloseData() override {
    log_.push_back("CloseData");
    TReport::CloseData();
  }
  std::shared_ptr<client::TQMemTable> CreateTable() override {
    return CreateMemTable(kIdentityColumns);
  }
  TReportColumnVisualInfoList CreateColumnVisualInfo() override {
    return CreateVisualInfoList(kIdentityLooks);
  }
  static void GetCellColor(const platform::TField&, TColor& font, TColor&, bool) { font = clRed; }
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  void ProcessEmployee() override {
    log_.push_back("Process " + std::to_string(Employee->ID));
    if (OnEmployee) OnEmployee(*this);
    Table->Append();
    FillIdentityColumns();
    Table->Post();
  }
  std::string GetCaption() const override { return "Сценарий"; }

 private:
  Log& log_;
};

class ReportExecute : public testing::Test {
 protected:
  ReportExecute() : report(h.log) {
    h.Wire(report);
    report.QDBCommand = &command;
    report.SetPeriod(EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 4));
    report.WholeSelection = true;
    for (int id = 1; id <= 4; ++id)
      report.ReportEmployees.Add(MakeEmployee(id, "Сотрудник " + std::to_string(id)));
  }

  // Another report wired to its own harness and set up as the fixture's report is, for a test
  // that runs several.
  void SetUpLikeTheReport(Harness& harness, TScriptedReport& r) {
    harness.Wire(r);
    r.QDBCommand = &command;
    r.DateFrom = report.DateFrom;
    r.DateTo = report.DateTo;
    r.WholeSelection = true;
    r.ReportEmployees = report.ReportEmployees;
  }

  // The log from the first entry equal to `from` on.
  std::vector<std::string> LogFrom(const std::string& from) {
    auto it = std::find(h.log.begin(), h.log.end(), from);
    return {it, h.log.end()};
  }

  Harness h;
  client::TQDBCommand command;  // never used: the scripted kind opens no query
  TScriptedReport report;
  testcommon::ScopedClock clock{EncodeDateTime(2026, 3, 10, 9, 30, 0, 0)};
};

const std::string kParamsBox = "MessageBox Ошибка: Не все параметры отчета заданы верно!";

}  // namespace

TEST_F(ReportExecute, ANormalRunFillsTheWindowInOrderAndReportsReady) {
  report.FirmName = "Фирма";
  report.Execute();

  const std::vector<std::string> expected = {
      "Cursor busy", "OpenData", "CreateReportForm", "SetDataSet", "SetReport Сценарий", "GetGrid",
      // Three days of four employees: the bar steps once per employee-day.
      "Progress max 12", "AddEmployee 1", "Process 1", "AddEmployee 2", "Process 2",
      "AddEmployee 3", "Process 3", "AddEmployee 4", "Process 4", "DataComplete", "OnReady window",
      "CloseData", "Cursor default"};
  EXPECT_EQ(h.log, expected);

  ASSERT_FALSE(h.Messages.empty());
  EXPECT_EQ(h.Messages.front(), (Message{0, "=== Сценарий === 10.03.2026 9:30:00 ==="}));
  EXPECT_EQ(h.Label.Texts.back(), "Обработка Сотрудник 4");
  EXPECT_NE(std::find(h.Label.Texts.begin(), h.Label.Texts.end(), "Подготовка окна отчёта"),
            h.Label.Texts.end());

  FakeWindow& window = *h.Window();
  EXPECT_EQ(window.DataSet, report.Table);
  EXPECT_EQ(window.Grid.Handler, &TScriptedReport::GetCellColor);
  EXPECT_EQ(window.Hidden, std::vector<std::string>{"FIRM"});
  EXPECT_EQ(window.Looks.size(), 5u);
  EXPECT_EQ(window.Info.DateFrom, report.DateFrom);
  ASSERT_EQ(window.Employees.size(), 4u);
  EXPECT_EQ(report.Table->RecordCount(), 4);
  EXPECT_FALSE(report.Table->ControlsDisabled());
  EXPECT_EQ(report.Table->RecNo(), 1);  // the table stands on its first row
  EXPECT_FALSE(h.Bar.Visible);
  EXPECT_EQ(h.Bar.Position, 0);
}

TEST_F(ReportExecute, AStopDuringOpenDataEndsBeforeAnyWindow) {
  report.OnOpen = [](TScriptedReport& r) { r.Terminate(); };
  report.Execute();
  EXPECT_EQ(h.log, (std::vector<std::string>{"Cursor busy", "OpenData", "OnTerminated nil",
                                             "CloseData", "Cursor default"}));
}

// A stop asked for before the window exists is never dropped: asked for before the run, or
// arriving with the messages processed while the window is prepared (where the click made during
// a blocking fetch comes through), it ends the run as stopped, before any window.
TEST_F(ReportExecute, AStopBeforeTheWindowEndsTheRunAsStoppedWithoutOne) {
  struct Case {
    const char* name;
    int processedWhenStopped;  // 0: before Execute
    std::vector<std::string> log;
  };
  const std::vector<std::string> stoppedAfterOpen = {"Cursor busy", "OpenData", "OnTerminated nil",
                                                     "CloseData", "Cursor default"};
  const std::vector<Case> cases = {
      // Nothing is fetched for a run stopped before it began.
      {"before the run", 0, {"Cursor busy", "OnTerminated nil", "CloseData", "Cursor default"}},
      {"the first messages of the preparation", 1, stoppedAfterOpen},
      {"the second messages of the preparation", 2, stoppedAfterOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness harness;
    TScriptedReport r(harness.log);
    SetUpLikeTheReport(harness, r);
    if (c.processedWhenStopped == 0) r.Terminate();
    harness.Host.OnProcessMessages = [&] {
      if (harness.Host.Processed == c.processedWhenStopped) r.Terminate();
    };
    r.Execute();
    EXPECT_EQ(harness.log, c.log);
    EXPECT_EQ(r.ReportForm, nullptr);
  }
}

TEST_F(ReportExecute, AStopBetweenEmployeesKeepsTheRowsSoFar) {
  report.OnEmployee = [](TScriptedReport& r) {
    if (r.Employee->ID == 2) r.Terminate();
  };
  report.Execute();
  EXPECT_EQ(LogFrom("Process 2"),
            (std::vector<std::string>{"Process 2", "DataComplete", "OnTerminated window",
                                      "CloseData", "Cursor default"}));
  EXPECT_EQ(report.Table->RecordCount(), 2);
}

TEST_F(ReportExecute, AnExceptionEndsTheRunThroughOnErrorAndStillCompletesTheWindow) {
  report.OnEmployee = [](TScriptedReport& r) {
    if (r.Employee->ID == 2) throw std::runtime_error("сбой");
  };
  EXPECT_NO_THROW(report.Execute());
  EXPECT_EQ(LogFrom("Process 2"),
            (std::vector<std::string>{"Process 2", "OnError", "DataComplete", "OnReady window",
                                      "CloseData", "Cursor default"}));
  EXPECT_FALSE(report.Table->ControlsDisabled());
}

TEST_F(ReportExecute, AnExceptionBeforeTheWindowReportsReadyWithoutOne) {
  report.OnOpen = [](TScriptedReport&) { throw std::runtime_error("нет связи"); };
  report.Execute();
  EXPECT_EQ(h.log, (std::vector<std::string>{"Cursor busy", "OpenData", "OnError", "OnReady nil",
                                             "CloseData", "Cursor default"}));
}

TEST_F(ReportExecute, FailedChecksShowTheBoxAndNothingElse) {
  report.DateFrom = PeriodDateFrom(EncodeDate(2026, 3, 5));  // after DateTo's day
  report.Execute();
  EXPECT_EQ(h.log, std::vector<std::string>{kParamsBox});
  EXPECT_TRUE(h.Messages.empty());

  // Without a host there is nobody to show anything: a fault of the caller, before any step.
  report.Host = nullptr;
  try {
    report.Execute();
    ADD_FAILURE() << "a run without a host went on";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "TReport.Execute: не задан интерфейс окна программы");
  }
  EXPECT_EQ(h.log.size(), 1u);
}

TEST_F(ReportExecute, CheckParamsTable) {
  struct Case {
    const char* name;
    std::function<void(TReport&)> change;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"everything set", [](TReport&) {}, true},
      {"the same day with any times",
       [](TReport& r) {
         r.DateFrom = EncodeDateTime(2026, 3, 2, 23, 0, 0, 0);
         r.DateTo = EncodeDateTime(2026, 3, 2, 1, 0, 0, 0);
       },
       true},
      {"no message handler", [](TReport& r) { r.OnMessage = nullptr; }, true},
      {"DateFrom on a later day",
       [](TReport& r) { r.DateFrom = PeriodDateFrom(EncodeDate(2026, 3, 5)); }, false},
      {"DateFrom 0", [](TReport& r) { r.DateFrom = 0; }, false},
      {"DateTo 0", [](TReport& r) { r.DateTo = 0; }, false},
      {"no command", [](TReport& r) { r.QDBCommand = nullptr; }, false},
      {"no domain", [](TReport& r) { r.Domain = nullptr; }, false},
      {"no OnReady", [](TReport& r) { r.OnReady = nullptr; }, false},
      {"no OnError", [](TReport& r) { r.OnError = nullptr; }, false},
      {"no OnTerminated", [](TReport& r) { r.OnTerminated = nullptr; }, false},
      // Chosen by hand and nobody chosen: the statement would end in " AN) ".
      {"an empty manual selection",
       [](TReport& r) {
         r.WholeSelection = false;
         r.ReportEmployees.Clear();
       },
       false},
      {"an empty whole selection", [](TReport& r) { r.ReportEmployees.Clear(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness harness;
    TScriptedReport r(harness.log);
    SetUpLikeTheReport(harness, r);
    c.change(r);
    std::string err = "старый текст";
    EXPECT_EQ(r.CheckParams(err), c.ok);
    EXPECT_EQ(err, c.ok ? "" : "Не все параметры отчета заданы верно!");
  }
}

TEST(CalculatedReportChecks, AnUnsetThresholdStopsSilentlyAndMissingParametersShowTheBox) {
  Harness h;
  client::TQDBCommand command;
  model::TProgramParamsUrv params;
  auto make = [&] {
    auto r = std::make_unique<TTestCalculatedReport>();
    h.Wire(*r);
    r->QDBCommand = &command;
    r->Params = &params;
    r->SetPeriod(EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 2));
    r->WholeSelection = true;
    r->TardinessThreshold = 0;
    r->OvertimeThreshold = 0;
    return r;
  };
  std::string err;
  EXPECT_TRUE(make()->CheckParams(err));

  for (auto unset :
       {&TCalculatedReport::TardinessThreshold, &TCalculatedReport::OvertimeThreshold}) {
    auto r = make();
    (*r).*unset = -1;
    EXPECT_FALSE(r->CheckParams(err));
    EXPECT_EQ(err, "");
    r->Execute();  // no box, no event, no message
    EXPECT_TRUE(h.log.empty());
    EXPECT_TRUE(h.Messages.empty());
  }
  {
    // An inherited failure keeps its text even with a threshold unset.
    auto r = make();
    r->TardinessThreshold = -1;
    r->QDBCommand = nullptr;
    EXPECT_FALSE(r->CheckParams(err));
    EXPECT_EQ(err, res::kReportParamsError);
  }
  {
    // The calculation reads its options from the parameters.
    auto r = make();
    r->Params = nullptr;
    EXPECT_FALSE(r->CheckParams(err));
    EXPECT_EQ(err, res::kReportParamsError);
  }
}

TEST(ReportMessages, TheLevelDecidesWhichKindsAreBuilt) {
  // Rows: MessagesLevel 0, 1, 2; columns: trace, warning, error.
  const bool allowed[3][3] = {{true, true, true}, {false, true, true}, {false, false, true}};
  for (uint8_t level = 0; level < 3; ++level) {
    TTestCalculatedReport report;
    report.MessagesLevel = level;
    for (uint8_t kind = 0; kind < 3; ++kind)
      EXPECT_EQ(report.MessageAllowed(kind), allowed[level][kind])
          << int(level) << " " << int(kind);
  }
  // DoMessage itself passes everything on, and nothing without a handler.
  TTestCalculatedReport report;
  report.DoMessage(0, "без обработчика");
  std::vector<Message> got;
  report.OnMessage = [&](uint8_t kind, const std::string& text) { got.push_back({kind, text}); };
  report.DoMessage(0, "след");
  EXPECT_EQ(got, (std::vector<Message>{{0, "след"}}));
}

TEST(ReportHiddenColumns, NamesAndOptionsDecideTheHiddenColumns) {
  struct Case {
    const char* firm;
    const char* department;
    bool overtimes;
    bool tardiness;
    TSoftAbsencesMethod softMethod;
    std::vector<std::string> hidden;
  };
  const std::vector<Case> cases = {
      {"", "", true, true, saStartToEnd, {}},
      // A firm name and no department name hide only FIRM.
      {"Фирма", "", true, true, saStartToEnd, {"FIRM"}},
      {"Фирма", "Отдел", true, true, saStartToEnd, {"FIRM", "DEPARTMENT"}},
      {"", "", false, true, saStartToEnd, {"MATUTINALOVERTIME", "OVERTIME"}},
      {"", "", true, false, saStartToEnd, {"TARDINESS", "RUNDOWN", "DAYRUNDOWN", "DAYTARDINESS"}},
      {"", "", true, true, saNone, {"SOFTABSENCES"}},
      // Never set: soft absences stay visible.
      {"", "", true, true, saNotGiven, {}},
      {"",
       "Отдел",
       false,
       false,
       saNone,
       {"DEPARTMENT", "MATUTINALOVERTIME", "OVERTIME", "TARDINESS", "RUNDOWN", "DAYRUNDOWN",
        "DAYTARDINESS", "SOFTABSENCES"}},
  };
  for (const Case& c : cases) {
    TTestCalculatedReport report;
    report.FirmName = c.firm;
    report.DepartmentName = c.department;
    report.CalcOverTimes = c.overtimes;
    report.CalcTardiness = c.tardiness;
    report.SoftAbsencesMethod = c.softMethod;
    report.FillHiddenColumns();
    EXPECT_EQ(report.HiddenColumns, c.hidden)
        << c.firm << "|" << c.department << "|" << c.overtimes << c.tardiness << c.softMethod;
  }
}

TEST(ReportTables, ColumnRecordsBecomeFieldsAndLooks) {
  auto table = TReport::CreateMemTable(kIdentityColumns);
  ASSERT_TRUE(table->Active());
  ASSERT_EQ(table->FieldCount(), 5);
  struct Expected {
    const char* name;
    platform::TFieldType type;
    size_t size;
    platform::TAlignment alignment;
    bool visible;
    const char* label;
  };
  const Expected expected[] = {
      {"ID", platform::ftInteger, 0, platform::taCenter, false, "ID"},
      {"EMPLOYEE", platform::ftString, 75, platform::taLeftJustify, true, "Сотрудник"},
      {"TIMENUMBER", platform::ftString, 10, platform::taCenter, true, "Таб.№"},
      {"DEPARTMENT", platform::ftString, 25, platform::taLeftJustify, true, "Подразделение"},
      {"FIRM", platform::ftString, 25, platform::taLeftJustify, true, "Фирма"},
  };
  for (int i = 0; i < 5; ++i) {
    const platform::TField& f = table->Fields(i);
    EXPECT_EQ(f.FieldName(), expected[i].name);
    EXPECT_EQ(f.DataType(), expected[i].type);
    EXPECT_EQ(f.Size(), expected[i].size);
    EXPECT_EQ(f.Alignment, expected[i].alignment);
    EXPECT_EQ(f.Visible, expected[i].visible);
    EXPECT_EQ(f.DisplayLabel(), expected[i].label);
  }

  const TReportColumnVisualInfoList looks = TReport::CreateVisualInfoList(kIdentityLooks);
  ASSERT_EQ(looks.size(), 5u);
  const int widths[] = {5, 100, 50, 90, 90};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(looks[i].FieldName, expected[i].name);
    EXPECT_EQ(looks[i].Color, (TColor{192, 220, 192}));  // money green
    EXPECT_EQ(looks[i].FontColor, clBlack);
    EXPECT_EQ(looks[i].Width, widths[i]);
  }

  // The identity columns of a row come from the employee.
  TTestCalculatedReport report;
  report.Table = table;
  auto employee = MakeEmployee(7, "Петров П. П.");
  employee->TabNumber = 1234;
  report.Employee = employee.get();
  table->Append();
  report.FillIdentityColumns();
  table->Post();
  EXPECT_EQ(table->FieldByName("ID").AsInteger(), 7);
  EXPECT_EQ(table->FieldByName("EMPLOYEE").AsString(), "Петров П. П.");
  EXPECT_EQ(table->FieldByName("TIMENUMBER").AsString(), "1234");
  EXPECT_EQ(table->FieldByName("DEPARTMENT").AsString(), "Отдел");
  EXPECT_EQ(table->FieldByName("FIRM").AsString(), "Фирма");
}

TEST(ReportTables, TheColourRuleSkipsIdentityColumnsEmptyCellsAndZeroTimes) {
  auto table = TReport::CreateMemTable(std::vector<RTableInfo>{
      {10, platform::ftString, "A", clInfoBk, platform::taCenter, true, "A"},
      {10, platform::ftString, "B", clInfoBk, platform::taCenter, true, "B"},
      {10, platform::ftString, "C", clInfoBk, platform::taCenter, true, "C"},
      {10, platform::ftString, "D", clInfoBk, platform::taCenter, true, "D"},
      {10, platform::ftString, "E", clInfoBk, platform::taCenter, true, "E"},
      {10, platform::ftString, "V", clInfoBk, platform::taCenter, true, "V"},
  });
  // The rule is a plain function: it works with no report object at all.
  const TGetCellColor rule = &TTestCalculatedReport::GetCellColor;
  struct Case {
    const char* field;
    const char* text;
    TColor font;
  };
  const Case cases[] = {
      {"V", "1:05", clRed},
      {"V", "0:00", clBlack},
      {"V", "", clBlack},
      {"E", "1:05", clBlack},  // the fifth column is an identity column
  };
  for (const Case& c : cases) {
    table->Append();
    table->FieldByName(c.field).SetAsString(c.text);
    table->Post();
    TColor font = clBlack;
    TColor background = clInfoBk;
    rule(table->FieldByName(c.field), font, background, false);
    EXPECT_EQ(font, c.font) << c.field << " " << c.text;
    EXPECT_EQ(background, clInfoBk);
  }
}

TEST(ReportKinds, KindsAreCreatedByNumberAndUnknownNumbersGiveNothing) {
  EXPECT_EQ(TReport::CreateByKind(8), nullptr);
  EXPECT_EQ(TReport::CreateByKind(255), nullptr);

  TReportKinds kinds;
  auto factory = []() -> std::unique_ptr<TReport> {
    return std::make_unique<TTestCalculatedReport>();
  };
  EXPECT_EQ(kinds.Create(3), nullptr);
  EXPECT_TRUE(kinds.Register(3, factory));
  EXPECT_FALSE(kinds.Register(3, factory));  // one class per kind
  EXPECT_FALSE(kinds.Register(8, factory));
  auto report = kinds.Create(3);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetCaption(), "Проверочный отчёт");
  EXPECT_EQ(report->DepartmentId, -1);
  EXPECT_EQ(report->MessagesLevel, 2);
  EXPECT_EQ(kinds.Create(4), nullptr);
  // The program's own kinds register at start-up; a second class for one of them is refused.
  try {
    TReportKindRegistration twice(0, factory);
    ADD_FAILURE() << "kind 0 registered twice";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "TReport.RegisterKind: вид отчета 0 уже зарегистрирован или вне диапазона");
  }
}

// The longest period the launchers take: a hundred years, the last day included, counted from the
// calendar date of the first day (29 February on to the end of February).
TEST(ReportPeriod, MoreThanAHundredYearsIsTooLong) {
  struct Case {
    TDateTime from, to;
    bool tooLong;
  };
  const Case cases[] = {
      {EncodeDate(2000, 1, 1), EncodeDate(2099, 12, 31), false},
      {EncodeDate(2000, 1, 1), EncodeDate(2100, 1, 1), true},
      {PeriodDateFrom(EncodeDate(2000, 1, 1)), PeriodDateTo(EncodeDate(2099, 12, 31)), false},
      {EncodeDate(2000, 2, 29), EncodeDate(2100, 2, 27), false},
      {EncodeDate(2000, 2, 29), EncodeDate(2100, 2, 28), true},
      {EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), false},
      {EncodeDate(9950, 1, 1), EncodeDate(9999, 12, 31), false},
      {EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PeriodTooLong(c.from, c.to), c.tooLong)
        << platform::DateToStr(c.from) << " - " << platform::DateToStr(c.to);
  }
}

// The launch rule both launchers use: the period of whole days, then by the kind's class the
// detailed list's option alone, or the panel's numbers and the calculation options (the time
// sheet's warning too).
TEST(ReportLaunchRule, EachKindTakesThePeriodAndWhatItsClassReads) {
  model::TProgramParamsUrv params;
  params.SetFullDetayledReport(true);
  params.SetMessagesLevel(1);
  params.SetAllowFreeWorkPlan(true);
  params.SetAllowOverDayForbid(3);
  params.SetCalcOverTimes(true);
  params.SetCalcTardiness(true);
  params.SetSoftAbsencesMethod(2);
  params.SetAbsenesCalcMethod(1);
  params.SetIncludeOvertimeInAll(true);
  params.SetNotDinnerAsUptime(true);
  params.SetForm12ReportWarning(true);
  const TPanelNumbers panel{30, 5, 7};
  const TDateTime first = platform::EncodeDate(2026, 3, 2), last = platform::EncodeDate(2026, 3, 4);
  for (uint8_t kind = 0; kind <= 7; ++kind) {
    SCOPED_TRACE(int{kind});
    auto report = TReport::CreateByKind(kind);
    ASSERT_NE(report, nullptr);
    SetReportFromParams(*report, params, panel, first, last);
    EXPECT_EQ(report->DateFrom, EncodeDateTime(2026, 3, 2, 0, 0, 1, 1));
    EXPECT_EQ(report->DateTo, EncodeDateTime(2026, 3, 4, 23, 59, 59, 59));
    if (auto* detailed = dynamic_cast<TDetayledReport*>(report.get())) {
      EXPECT_EQ(kind, 5);
      EXPECT_TRUE(detailed->FullDetail);
      continue;
    }
    auto* c = dynamic_cast<TCalculatedReport*>(report.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->OvertimeThreshold, 30);
    EXPECT_EQ(c->TardinessThreshold, 5);
    EXPECT_EQ(c->SmokeTime, 7);
    EXPECT_EQ(c->MessagesLevel, 1);
    EXPECT_TRUE(c->AllowFreeWorkPlan);
    EXPECT_EQ(c->OverDayForbidMode, 3);
    EXPECT_TRUE(c->CalcOverTimes);
    EXPECT_TRUE(c->CalcTardiness);
    EXPECT_EQ(c->SoftAbsencesMethod, 2);
    EXPECT_EQ(c->AbsenesCalcMethod, 1);
    EXPECT_TRUE(c->IncludeOvertimeInAll);
    EXPECT_TRUE(c->NotDinnerAsUptime);
    if (auto* sheet = dynamic_cast<TStandardFormFullReportReport*>(c)) {
      EXPECT_EQ(kind, 3);
      EXPECT_TRUE(sheet->Form12Warning);
    }
  }
}

// The settings keep the over-midnight mode as a byte and the soft-absence method as a 32-bit
// number; a report takes each as stored, also a number that names no mode or method (such a
// method hides no column, unlike 0).
TEST(ReportLaunchRule, StoredModeAndMethodReachTheReportUnchanged) {
  const int32_t methods[] = {std::numeric_limits<int32_t>::min(), -2, -1, 0, 3, 4, 256,
                             std::numeric_limits<int32_t>::max()};
  const uint8_t modes[] = {0, 3, 4, 128, 255};
  model::TProgramParamsUrv params;
  const TDateTime day = platform::EncodeDate(2026, 3, 2);
  for (const int32_t method : methods) {
    params.SetSoftAbsencesMethod(method);
    TTestCalculatedReport report;
    SetReportFromParams(report, params, TPanelNumbers{}, day, day);
    EXPECT_EQ(static_cast<int32_t>(report.SoftAbsencesMethod), method);
  }
  for (const uint8_t mode : modes) {
    params.SetAllowOverDayForbid(mode);
    TTestCalculatedReport report;
    SetReportFromParams(report, params, TPanelNumbers{}, day, day);
    EXPECT_EQ(static_cast<uint8_t>(report.OverDayForbidMode), mode);
  }
}
