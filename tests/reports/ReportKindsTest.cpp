// The report kinds without a server: their classes, captions, tables and looks, the rows they
// write from day values and totals set by hand, their colour rules, and their own checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "client/UQCommand.h"
#include "platform/DateTime.h"
#include "reports/DetailedReport.h"
#include "reports/EmployeeDayReports.h"
#include "reports/RunDownReports.h"
#include "reports/StandardFormReport.h"
#include "reports/SummaryReports.h"
#include "resources/ReportStrings.h"

using namespace reports;
using namespace reporttest;
using platform::EncodeDate;

namespace {

// A kind with its row hooks open to the test.
template <class Kind>
class Open : public Kind {
 public:
  using Kind::BeginEmployee;
  using Kind::EndDay;
  using Kind::EndEmployee;

  // Ready to write rows of one employee over 2-8 March 2026.
  Open() {
    // The period fixes the first row's date, 02.03.2026, because CurrentDate starts at DateFrom.
    // Each test then moves one day forward by adding 1.0 after each EndDay.
    this->SetPeriod(EncodeDate(2026, 3, 2), EncodeDate(2026, 3, 8));
    this->CurrentDate = this->DateFrom;
    // DEPARTMENT and FIRM of every written row come from these two fields, as the "Склад|ООО
    // Ромашка" cells in the expected rows show.
    employee_->DepName = "Склад";
    employee_->Company = "ООО Ромашка";
    // Employee is a plain pointer; employee_ owns the object and is initialised before this body
    // runs, so the pointer stays valid for the whole life of the Open object.
    this->Employee = employee_.get();
    // The table is created only after SetPeriod because a timesheet's day columns follow the
    // period: 2-8 March gives DAY1 to DAY7.
    this->Table = this->CreateTable();
  }

 private:
  std::shared_ptr<model::TEmployee> employee_ = MakeEmployee(7, "Иванов И. И.");
};

// The named cells of every row, joined by "|".
std::vector<std::string> Cells(platform::TDataSet& table, std::vector<std::string> columns) {
  // The loop moves the table's cursor and leaves it past the last row, so a caller that then
  // inspects one row must call First again.
  std::vector<std::string> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (const std::string& c : columns)
      row += (row.empty() ? "" : "|") + table.FieldByName(c).AsString();
    rows.push_back(row);
  }
  return rows;
}

// The parameters follow the order of the TDayValues aggregate, not the column order of the tables.
// Kind 0, for example, shows SOFTABSENCES before MATUTINALOVERTIME, so the seventh value lands in
// the seventh column.
TDayValues Values(int32_t perfected, int32_t tardiness, int32_t overtime, int32_t rundown,
                  int32_t missed, int32_t matutinal, int32_t soft, int32_t dayRundown,
                  int32_t dayTardiness) {
  return {perfected, tardiness, overtime,   rundown,     missed,
          matutinal, soft,      dayRundown, dayTardiness};
}

// The font colour the rule gives each cell of the current row after the identity columns, as one
// letter per column: R red, G green, A aqua, B blue, . unchanged. The background never changes.
std::string Colours(platform::TDataSet& table, TGetCellColor rule) {
  // The loop starts at index 5 to skip the five identity columns ID, EMPLOYEE, TIMENUMBER,
  // DEPARTMENT and FIRM. Each remaining column gives exactly one letter.
  std::string letters;
  for (int i = 5; i < table.FieldCount(); ++i) {
    // The colour {1, 2, 3} is none of the colours tested below, so a cell the rule does not touch
    // reads back as '.'.
    const TColor unchanged{1, 2, 3};
    TColor font = unchanged, background = unchanged;
    // The rule sees the field at the table's current row, so the caller positions the cursor
    // before calling Colours.
    rule(table.Fields(i), font, background, false);
    EXPECT_EQ(background, unchanged);
    letters += font == unchanged ? '.'
               : font == clRed   ? 'R'
               : font == clGreen ? 'G'
               : font == clAqua  ? 'A'
               : font == clBlue  ? 'B'
                                 : '?';
  }
  return letters;
}

// Each column as name:type:size:title:visible:alignment, then its look as background:width.
std::vector<std::string> Describe(TReport& report) {
  // Each call builds a fresh table, so the description never depends on rows written elsewhere. A
  // kind whose columns follow the period must have SetPeriod called first.
  auto table = report.CreateTable();
  const auto looks = report.CreateColumnVisualInfo();
  std::vector<std::string> lines;
  for (int i = 0; i < table->FieldCount(); ++i) {
    const platform::TField& f = table->Fields(i);
    const char* type = f.DataType() == platform::ftInteger    ? "int"
                       : f.DataType() == platform::ftString   ? "str"
                       : f.DataType() == platform::ftDate     ? "date"
                       : f.DataType() == platform::ftTime     ? "time"
                       : f.DataType() == platform::ftDateTime ? "datetime"
                                                              : "?";
    std::string line = f.FieldName() + ":" + type + ":" + std::to_string(f.Size()) + ":" +
                       f.DisplayLabel() + ":" + (f.Visible ? "shown" : "hidden") + ":" +
                       (f.Alignment == platform::taCenter        ? "centre"
                        : f.Alignment == platform::taLeftJustify ? "left"
                                                                 : "right");
    // A look is matched to its column by field name. A column without a look keeps its line
    // without the " | colour:width" part, so it no longer equals the expected text.
    for (const TReportColumnVisualInfo& look : looks) {
      if (look.FieldName != f.FieldName()) continue;
      // Every look is expected to keep a black font. Only the background and the width differ
      // between columns.
      EXPECT_EQ(look.FontColor, clBlack) << look.FieldName;
      line += look.Color == clMoneyGreen ? " | money:"
              : look.Color == clInfoBk   ? " | info:"
                                         : " | ?:";
      line += std::to_string(look.Width);
    }
    lines.push_back(line);
  }
  // Together with the name match this requires one look per column, with no extra looks for fields
  // the table lacks.
  EXPECT_EQ(looks.size(), lines.size());
  return lines;
}

// These are the five leading columns shared by every kind except the detailed report. ID is
// hidden, and only these columns have the money background.
const std::vector<std::string> kIdentity = {
    "ID:int:0:ID:hidden:centre | money:5",
    "EMPLOYEE:str:75:Сотрудник:shown:left | money:100",
    "TIMENUMBER:str:10:Таб.№:shown:centre | money:50",
    "DEPARTMENT:str:25:Подразделение:shown:left | money:90",
    "FIRM:str:25:Фирма:shown:left | money:90",
};

// Builds a kind's full expected description by putting the shared identity columns in front of its
// own columns.
std::vector<std::string> WithIdentity(std::vector<std::string> own) {
  std::vector<std::string> all = kIdentity;
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

}  // namespace

TEST(ReportKindTables, EveryKindHasItsClassCaptionColumnsAndLooks) {
  struct Kind {
    uint8_t kind;
    std::string caption;
    std::vector<std::string> columns;
  };
  const std::vector<std::string> dayRow = {"TIMESTAMP:datetime:0:Дата:shown:left | info:60"};
  // These are kinds 0 to 7. Kind 0 lists SOFTABSENCES before MATUTINALOVERTIME, while kinds 2 and
  // 4 list MATUTINALOVERTIME first. LEGITIMATE is a hidden integer kept next to REASON.
  const Kind kinds[] = {
      {0, "\"Отработанное время\"",
       WithIdentity({"PERFECTED:str:10:Отработал:shown:centre | info:100",
                     "TARDINESS:str:10:Опоздал:shown:centre | info:100",
                     "OVERTIME:str:10:Веч. переработка:shown:centre | info:100",
                     "RUNDOWN:str:10:Ранний уход:shown:centre | info:100",
                     "MISSED:str:10:Прогулял:shown:centre | info:100",
                     "SOFTABSENCES:str:10:Мягких прогулов:shown:centre | info:100",
                     "MATUTINALOVERTIME:str:10:Утр. переработка:shown:centre | info:100",
                     "DAYRUNDOWN:str:10:Ранних уходов в теч. дня:shown:centre | info:100",
                     "DAYTARDINESS:str:10:Опозданий в теч. дня:shown:centre | info:100"})},
      {1, "Список нарушителей",
       WithIdentity({"TARDINESS:str:10:Опоздал:shown:centre | info:100",
                     "RUNDOWN:str:10:Ранний уход:shown:centre | info:100",
                     "MISSED:str:10:Прогулял:shown:centre | info:100"})},
      {2, "\"О сотруднике\"",
       WithIdentity({"TIMESTAMP:datetime:0:Дата:shown:left | info:60",
                     "PERFECTED:str:10:Отработал:shown:centre | info:100",
                     "TARDINESS:str:10:Опоздал:shown:centre | info:100",
                     "OVERTIME:str:10:Веч. переработка:shown:centre | info:100",
                     "RUNDOWN:str:10:Ранний уход:shown:centre | info:100",
                     "MISSED:str:10:Прогулял:shown:centre | info:100",
                     "REASON:str:100:Причина отсутствия:shown:left | info:120",
                     "LEGITIMATE:int:0:Флаг причины:hidden:centre | info:5",
                     "MATUTINALOVERTIME:str:10:Утр. переработка:shown:centre | info:100",
                     "SOFTABSENCES:str:10:Мягкий прогул:shown:centre | info:100",
                     "DAYRUNDOWN:str:10:Ранних уходов в теч. дня:shown:centre | info:100",
                     "DAYTARDINESS:str:10:Опозданий в теч. дня:shown:centre | info:100",
                     "DAYSTARTTIME:str:18:Начало дня:shown:centre | info:100",
                     "DAYFINISHTIME:str:18:Конец дня:shown:centre | info:100"})},
      // Two days, 1-2 March: one column per day, titled by day and month, then the sum.
      {3, "\"Стандартная форма\"",
       WithIdentity({"DAY1:str:10:01.03:shown:centre | info:40",
                     "DAY2:str:10:02.03:shown:centre | info:40",
                     "SUM:str:10:Сумма:shown:centre | money:40"})},
      {4, "\"О Сотруднике\"",
       WithIdentity({"TIMESTAMP:datetime:0:Дата:shown:left | info:60",
                     "TARDINESS:str:10:Опоздал:shown:centre | info:100",
                     "MISSED:str:10:Прогулял:shown:centre | info:100",
                     "REASON:str:100:Причина отсутствия:shown:left | info:120",
                     "LEGITIMATE:int:0:Флаг причины:hidden:centre | info:5",
                     "MATUTINALOVERTIME:str:10:Утр. переработка:shown:centre | info:100",
                     "DAYSTARTTIME:str:18:Начало дня:shown:centre | info:100",
                     "DAYFINISHTIME:str:18:Конец дня:shown:centre | info:100"})},
      // The detailed report's own identity columns: its tab number title has a blank.
      {5,
       "Подробный отчёт",
       {"ID:int:0:ID:hidden:centre | money:5", "EMPLOYEE:str:75:Сотрудник:shown:left | money:100",
        "TIMENUMBER:str:10:Таб. №:shown:centre | money:50",
        "DEPARTMENT:str:25:Подразделение:shown:left | money:90",
        "FIRM:str:25:Фирма:shown:left | money:90", "DATA:date:0:Дата:shown:centre | info:110",
        "TIMESTAMP:time:0:Время:shown:centre | info:110",
        "DIRECTION:str:80:Направление:shown:left | info:90",
        "DOOR:str:25:Дверь:shown:left | info:90", "REMARK:str:90:Комментарий:shown:left | info:90",
        "SIGN:int:0:Доп.инфо:shown:centre | info:60"}},
      {6, "Ушедшие и опоздавшие",
       WithIdentity({"TIMESTAMP:datetime:0:Дата:shown:left | info:60",
                     "TARDINESS:str:10:Опоздал:shown:centre | info:100",
                     "RUNDOWN:str:10:Ранний уход:shown:centre | info:100",
                     "REASON:str:100:Причина отсутствия:shown:left | info:120",
                     "LEGITIMATE:int:0:Флаг причины:hidden:centre | info:5",
                     "DAYSTARTTIME:str:18:Начало дня:shown:centre | info:100",
                     "DAYFINISHTIME:str:18:Конец дня:shown:centre | info:100"})},
      {7, "Оставшиеся на работе",
       WithIdentity({"TIMESTAMP:datetime:0:Дата:shown:left | info:60",
                     "DAYSTARTTIME:str:18:Начало дня:shown:centre | info:100"})},
  };
  // Each kind is made from its number alone. The period 1-2 March is set before describing it,
  // which gives kind 3 its two columns DAY1 and DAY2.
  for (const Kind& k : kinds) {
    SCOPED_TRACE("kind " + std::to_string(k.kind));
    auto report = TReport::CreateByKind(k.kind);
    ASSERT_NE(report, nullptr);
    report->SetPeriod(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 2));
    EXPECT_EQ(report->GetCaption(), k.caption);
    EXPECT_EQ(Describe(*report), k.columns);
  }

  // The classes of the kinds, and what kind 6 and kind 7 inherit from kind 2.
  EXPECT_NE(dynamic_cast<TPerfectedTimeFullReport*>(TReport::CreateByKind(0).get()), nullptr);
  // Each kind number gives an object of the named class; kind 0 is checked the same way just
  // above.
  EXPECT_NE(dynamic_cast<TListOfViolatorsFullReport*>(TReport::CreateByKind(1).get()), nullptr);
  EXPECT_NE(dynamic_cast<TStandardFormFullReportReport*>(TReport::CreateByKind(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<TAboutEmployeeSimpleReport*>(TReport::CreateByKind(4).get()), nullptr);
  EXPECT_NE(dynamic_cast<TDetayledReport*>(TReport::CreateByKind(5).get()), nullptr);
  EXPECT_NE(dynamic_cast<TRunDownAndTardinessEmployees*>(TReport::CreateByKind(6).get()), nullptr);
  EXPECT_NE(dynamic_cast<TRemainedOnWork*>(TReport::CreateByKind(7).get()), nullptr);
  auto about = TReport::CreateByKind(2);
  // Kind 2 is a separate class: it shares no class with kind 4 even though their captions differ
  // only in one capital letter.
  EXPECT_EQ(dynamic_cast<TAboutEmployeeSimpleReport*>(about.get()), nullptr);
  // Kinds 6 and 7 return the same colour handler as kind 2, so the reason colours tested for kind
  // 2 hold for them too.
  EXPECT_EQ(about->CellColorHandler(), TReport::CreateByKind(6)->CellColorHandler());
  EXPECT_EQ(about->CellColorHandler(), TReport::CreateByKind(7)->CellColorHandler());
  // Fresh objects list no details and ask no question.
  EXPECT_FALSE(TDetayledReport().FullDetail);
  EXPECT_FALSE(TStandardFormFullReportReport().Form12Warning);
}

// ---------------------------------------------------------------------------------------------
// Rows from values set by hand

TEST(ReportKindRows, TheSummaryRowsShowTheTotalsAndTheThresholdRule) {
  // Thresholds are subtracted from the totals before writing. With 15 for lateness, 65 minutes
  // late shows 0:50; with 30 for overtime, 95 minutes shows 1:05.
  Open<TPerfectedTimeFullReport> summary;
  summary.TardinessThreshold = 15;
  summary.OvertimeThreshold = 30;
  // Totals above the thresholds, equal to them, and an employee without anything at all.
  for (const TDayValues& totals :
       {Values(2058, 65, 95, 30, 654, 25, 10, 45, 7), Values(480, 15, 30, 0, 0, 0, 0, 0, 0),
        Values(0, 0, 0, 0, 0, 0, 0, 0, 0)}) {
    // Each EndEmployee appends one row from the current Totals. The summary writes a row even when
    // every total is zero, which gives the third row.
    summary.Totals = totals;
    summary.EndEmployee();
  }
  // Worked first row: 2058 minutes is 34:18, MISSED 654 is 10:54, and the seventh value, 10, lands
  // in SOFTABSENCES as 0:10. In the second row, lateness and overtime equal to their thresholds
  // both show 0:00.
  EXPECT_EQ(
      TableRows(*summary.Table),
      (std::vector<std::string>{
          "7|Иванов И. И.|70|Склад|ООО Ромашка|34:18|0:50|1:05|0:30|10:54|0:10|0:25|0:45|0:07|",
          "7|Иванов И. И.|70|Склад|ООО Ромашка|8:00|0:00|0:00|0:00|0:00|0:00|0:00|0:00|0:00|",
          "7|Иванов И. И.|70|Склад|ООО Ромашка|0:00|0:00|0:00|0:00|0:00|0:00|0:00|0:00|0:00|"}));

  // The violators: late beyond the threshold, or any early leaving or absence; overtime and the
  // other totals do not count.
  Open<TListOfViolatorsFullReport> violators;
  violators.TardinessThreshold = 15;
  // Overtime is set to zero so that the first case's 600 minutes of overtime would count if
  // overtime mattered; it still does not list the employee.
  violators.OvertimeThreshold = 0;
  struct Case {
    TDayValues totals;
    bool listed;
  };
  // The cases are: 15 minutes late with the threshold 15, not listed; 16 late, shown as 0:01; one
  // minute of early leaving; and 482 minutes absent, shown as 8:02.
  const Case cases[] = {
      {Values(480, 15, 600, 0, 0, 100, 100, 100, 100), false},  // late exactly the threshold
      {Values(480, 16, 0, 0, 0, 0, 0, 0, 0), true},
      {Values(480, 0, 0, 1, 0, 0, 0, 0, 0), true},
      {Values(0, 0, 0, 0, 482, 0, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    violators.Totals = c.totals;
    // IsViolator reads Totals directly, so it is checked before EndEmployee. The unlisted first
    // case writes no row, which leaves three rows for four calls.
    EXPECT_EQ(violators.IsViolator(), c.listed);
    violators.EndEmployee();
  }
  EXPECT_EQ(Cells(*violators.Table, {"ID", "TARDINESS", "RUNDOWN", "MISSED"}),
            (std::vector<std::string>{"7|0:01|0:00|0:00", "7|0:00|0:01|0:00", "7|0:00|0:00|8:02"}));
}

TEST(ReportKindRows, TheDayRowTakesEveningOvertimeUpToTheThresholdOutOfTheWorkedTime) {
  struct Case {
    const char* name;
    bool includeOvertime, calcOvertimes;
    TDayValues day;
    int32_t first, last;
    std::string reason;
    uint8_t legitimate;
    std::string expected;  // PERFECTED .. DAYFINISHTIME
  };
  // Worked first case: overtime 90 with threshold 30 takes 30 out of 600 worked, giving 9:30, and
  // shows 90-30 as 1:00. With 20 it takes all 20, giving 9:40 and 0:00. Turning either flag off
  // leaves 10:00, but the overtime cell still shows 1:00.
  const Case cases[] = {
      {"overtime 90 above the threshold 30", true, true, Values(600, 0, 90, 0, 0, 0, 0, 0, 0), 480,
       1080, "", 0, "9:30|0:00|1:00|0:00|0:00||0|0:00|0:00|0:00|0:00|8:00|18:00"},
      {"overtime 20 within it", true, true, Values(600, 0, 20, 0, 0, 0, 0, 0, 0), 480, 1080, "", 0,
       "9:40|0:00|0:00|0:00|0:00||0|0:00|0:00|0:00|0:00|8:00|18:00"},
      {"overtime outside the worked time", false, true, Values(600, 0, 90, 0, 0, 0, 0, 0, 0), 480,
       1080, "", 0, "10:00|0:00|1:00|0:00|0:00||0|0:00|0:00|0:00|0:00|8:00|18:00"},
      {"overtime not calculated", true, false, Values(600, 0, 90, 0, 0, 0, 0, 0, 0), 480, 1080, "",
       0, "10:00|0:00|1:00|0:00|0:00||0|0:00|0:00|0:00|0:00|8:00|18:00"},
      {"every value in its column", true, true, Values(450, 12, 0, 30, 75, 20, 5, 30, 25), 520,
       1050, "Врач,Отгул", 1,
       "7:30|0:07|0:00|0:30|1:15|Врач,Отгул|1|0:20|0:05|0:30|0:25|8:40|17:30"},
      {"a day without intervals", true, true, Values(0, 0, 0, 0, 482, 0, 0, 0, 0), 0, 0, "", 0,
       "0:00|0:00|0:00|0:00|8:02||0|0:00|0:00|0:00|0:00|Нет входа (0:00)|0:00"},
      {"inside since midnight, leaving at 17:30", true, true,
       Values(1050, 0, 0, 30, 0, 540, 0, 0, 0), 0, 1050, "", 0,
       "17:30|0:00|0:00|0:30|0:00||0|9:00|0:00|0:00|0:00|Нет входа (0:00)|17:30"},
      {"entering at 8:10 and still inside at midnight", true, true,
       Values(950, 0, 360, 0, 0, 50, 0, 0, 0), 490, 1440, "", 0,
       "15:20|0:00|5:30|0:00|0:00||0|0:50|0:00|0:00|0:00|8:10|Нет выхода (24:00)"},
  };
  // The thresholds are 5 and 30: lateness 12 in the fifth case shows 0:07. DAYTARDINESS 25 shows
  // unchanged as 0:25.
  Open<TAboutEmployeeFullReport> report;
  report.TardinessThreshold = 5;
  report.OvertimeThreshold = 30;
  for (const Case& c : cases) {
    report.IncludeOvertimeInAll = c.includeOvertime;
    report.CalcOverTimes = c.calcOvertimes;
    report.Day = c.day;
    // A first minute of 0 shows as "Нет входа (0:00)" and a last minute of 1440 as "Нет выхода
    // (24:00)". Any other minute shows as a time of day, such as 520 as 8:40.
    report.DayFirstMinute = c.first;
    report.DayLastMinute = c.last;
    report.DayReason = c.reason;
    report.DayLegitimate = c.legitimate;
    report.EndDay();
    // EndDay does not stop at the period's end: eight cases from 2 March write their last row on 9
    // March, one day past DateTo.
    report.CurrentDate += 1.0;
  }
  const auto rows =
      Cells(*report.Table, {"PERFECTED", "TARDINESS", "OVERTIME", "RUNDOWN", "MISSED", "REASON",
                            "LEGITIMATE", "MATUTINALOVERTIME", "SOFTABSENCES", "DAYRUNDOWN",
                            "DAYTARDINESS", "DAYSTARTTIME", "DAYFINISHTIME"});
  // The size is asserted first so that indexing the cases by row number below cannot run past
  // either array.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], cases[i].expected) << cases[i].name;
  // The day as a date without its time, one row per day.
  EXPECT_EQ(Cells(*report.Table, {"ID", "TIMESTAMP"}).front(), "7|02.03.2026");
  EXPECT_EQ(Cells(*report.Table, {"TIMESTAMP"}).back(), "09.03.2026");
}

TEST(ReportKindRows, TheSimpleDayRowShowsLatenessMorningOvertimeAndAbsenceOnly) {
  Open<TAboutEmployeeSimpleReport> report;
  // With the threshold 5, lateness 12 shows 0:07. REASON, LEGITIMATE and the day's start and
  // finish stay empty because this kind's rows never fill them.
  report.TardinessThreshold = 5;
  report.OvertimeThreshold = 0;
  // The three days are: late 12 minutes, a whole day of 1440 with 540 minutes of morning overtime
  // shown as 9:00, and absent 482 minutes shown as 8:02.
  for (const TDayValues& day :
       {Values(0, 12, 0, 0, 0, 0, 0, 0, 0), Values(1440, 0, 360, 0, 0, 540, 0, 0, 0),
        Values(0, 0, 0, 0, 482, 0, 0, 0, 0)}) {
    report.Day = day;
    report.EndDay();
    report.CurrentDate += 1.0;
  }
  EXPECT_EQ(TableRows(*report.Table),
            (std::vector<std::string>{
                "7|Иванов И. И.|70|Склад|ООО Ромашка|02.03.2026|0:07|0:00|||0:00|||",
                "7|Иванов И. И.|70|Склад|ООО Ромашка|03.03.2026|0:00|0:00|||9:00|||",
                "7|Иванов И. И.|70|Склад|ООО Ромашка|04.03.2026|0:00|8:02|||0:00|||"}));
}

TEST(ReportKindRows, TheTimeSheetSumsTheDayValuesWrittenAWholeDayIncluded) {
  Open<TStandardFormFullReportReport> sheet;
  // BeginEmployee opens the employee's single row. EndDay then fills the day column of
  // CurrentDate, and EndEmployee writes SUM from Totals.
  sheet.BeginEmployee();
  // 8:00, 7:30, 0:00, a whole day of 24:00 (inside without a pass), then two days off. The sum
  // counts the whole day: read back as a time of day it would add nothing and give 15:30.
  for (int32_t worked : {480, 450, 0, 1440, 0, 0, 0}) {
    sheet.Day = Values(worked, 0, 0, 0, 0, 0, 0, 0, 0);
    // SUM comes from Totals, not from the day cells, so the test keeps the total by hand: 480 +
    // 450 + 0 + 1440 = 2370 minutes, which is 39:30.
    sheet.Totals[dvPerfected] += worked;
    sheet.EndDay();
    sheet.CurrentDate += 1.0;
  }
  sheet.EndEmployee();
  EXPECT_EQ(TableRows(*sheet.Table),
            (std::vector<std::string>{
                "7|Иванов И. И.|70|Склад|ООО Ромашка|8:00|7:30|0:00|24:00|0:00|0:00|0:00|39:30|"}));

  // A stop leaves the remaining days empty; the sum is that of the days processed.
  Open<TStandardFormFullReportReport> stopped;
  stopped.BeginEmployee();
  stopped.Day = Values(480, 0, 0, 0, 0, 0, 0, 0, 0);
  // Totals hold the one processed day, 480 minutes, so SUM shows 8:00 while DAY2 to DAY7 stay
  // empty.
  stopped.Totals = stopped.Day;
  stopped.EndDay();
  stopped.EndEmployee();
  EXPECT_EQ(Cells(*stopped.Table, {"DAY1", "DAY2", "DAY7", "SUM"}),
            (std::vector<std::string>{"8:00|||8:00"}));
}

TEST(ReportKindRows, TheRunDownListWritesLateOrEarlyDaysOnly) {
  Open<TRunDownAndTardinessEmployees> report;
  report.TardinessThreshold = 5;
  report.OvertimeThreshold = 30;
  struct Case {
    TDayValues day;
    int32_t first, last;
  };
  // Rows are dated from 2 March, one per case. A row is written here only when the day shows
  // lateness or early leaving, even lateness within the threshold: the first case is written with
  // 0:00 lateness. Absence alone writes nothing.
  const Case cases[] = {
      {Values(535, 3, 0, 0, 3, 0, 0, 0, 0), 543, 1080},  // 3 minutes late, within the threshold
      {Values(480, 0, 0, 0, 0, 0, 0, 0, 0), 540, 1080},  // neither: no row
      {Values(0, 0, 0, 0, 482, 0, 0, 0, 0), 0, 0},       // absent all day: no row
      {Values(450, 0, 0, 630, 540, 450, 0, 960, 0), 0, 450},
      {Values(450, 30, 0, 60, 90, 0, 0, 60, 0), 570, 1020},
  };
  // The fourth case leaves at 7:30 (450) with no entry, and RUNDOWN 630 shows 10:30. The fifth
  // case is 30 late, minus 5, giving 0:25, and arrives at 9:30 (570).
  for (const Case& c : cases) {
    report.Day = c.day;
    report.DayFirstMinute = c.first;
    report.DayLastMinute = c.last;
    report.EndDay();
    report.CurrentDate += 1.0;
  }
  // REASON and LEGITIMATE were never set on this report, so they show their defaults, empty and 0.
  EXPECT_EQ(Cells(*report.Table, {"TIMESTAMP", "TARDINESS", "RUNDOWN", "REASON", "LEGITIMATE",
                                  "DAYSTARTTIME", "DAYFINISHTIME"}),
            (std::vector<std::string>{"02.03.2026|0:00|0:00||0|9:03|18:00",
                                      "05.03.2026|0:00|10:30||0|Нет входа (0:00)|7:30",
                                      "06.03.2026|0:25|1:00||0|9:30|17:00"}));
}

TEST(ReportKindRows, TheRemainedListWritesThoseStillInsideAtMidnight) {
  Open<TRemainedOnWork> report;
  struct Case {
    int32_t first, last;
  };
  const Case cases[] = {
      {0, 0},       // no presence that day (also inside all day without a pass)
      {490, 1020},  // left at 17:00
      {490, 1440},  // entered at 8:10 and stayed
      {0, 1440},    // inside since the day before, out at 10:00 and back at 12:00
  };
  // CurrentDate is not advanced, so every written row carries 02.03.2026. A row appears only when
  // DayLastMinute is 1440; DAYSTARTTIME then shows 490 as 8:10, or 0 as "Нет входа (0:00)".
  for (const Case& c : cases) {
    report.DayFirstMinute = c.first;
    report.DayLastMinute = c.last;
    report.EndDay();
  }
  EXPECT_EQ(TableRows(*report.Table),
            (std::vector<std::string>{
                "7|Иванов И. И.|70|Склад|ООО Ромашка|02.03.2026|8:10|",
                "7|Иванов И. И.|70|Склад|ООО Ромашка|02.03.2026|Нет входа (0:00)|"}));
}

// ---------------------------------------------------------------------------------------------
// Colours

TEST(ReportKindColours, EachKindColoursItsColumnsAndTheReasonByItsState) {
  // Kind 0: red for the violations, green for the worked time and overtime; "0:00" keeps the
  // normal colour.
  Open<TPerfectedTimeFullReport> summary;
  // Zero thresholds keep each small total visible, so lateness 1 shows 0:01 and can be coloured.
  summary.TardinessThreshold = 0;
  summary.OvertimeThreshold = 0;
  summary.Totals = Values(60, 1, 2, 3, 4, 5, 6, 7, 8);
  summary.EndEmployee();
  summary.Totals = Values(60, 0, 0, 0, 4, 0, 0, 0, 0);
  summary.EndEmployee();
  summary.Table->First();
  // The letters follow the kind 0 columns: PERFECTED G, TARDINESS R, OVERTIME G, RUNDOWN R, MISSED
  // R, SOFTABSENCES R, MATUTINALOVERTIME G, DAYRUNDOWN R, DAYTARDINESS R.
  EXPECT_EQ(Colours(*summary.Table, &TPerfectedTimeFullReport::GetCellColor), "GRGRRRGRR");
  summary.Table->Next();
  // The second row keeps only PERFECTED and MISSED non-zero, so every other cell keeps the normal
  // colour.
  EXPECT_EQ(Colours(*summary.Table, &TPerfectedTimeFullReport::GetCellColor), "G...R....");

  // Kind 1: red everywhere.
  Open<TListOfViolatorsFullReport> violators;
  violators.TardinessThreshold = 0;
  violators.OvertimeThreshold = 0;
  violators.Totals = Values(0, 1, 0, 0, 4, 0, 0, 0, 0);
  violators.EndEmployee();
  violators.Table->First();
  // The columns are TARDINESS, RUNDOWN and MISSED. RUNDOWN 0 shows 0:00 and stays unchanged.
  EXPECT_EQ(Colours(*violators.Table, &TListOfViolatorsFullReport::GetCellColor), "R.R");

  // Kind 2 (and so 6 and 7): the reason by LEGITIMATE 0 aqua, 1 red, 3 green, 4 blue, others
  // unchanged; an empty reason keeps the normal colour. SOFTABSENCES and the day's first and last
  // minute are never coloured.
  Open<TAboutEmployeeFullReport> day;
  day.TardinessThreshold = 0;
  day.OvertimeThreshold = 0;
  day.Day = Values(60, 1, 2, 3, 4, 5, 6, 7, 8);
  day.DayFirstMinute = 480;
  day.DayLastMinute = 1080;
  // Each state writes one row with the reason "Отпуск". State 2 is included to show that a value
  // outside 0, 1, 3 and 4 leaves the reason uncoloured.
  for (uint8_t state : {0, 1, 3, 4, 2}) {
    day.DayReason = "Отпуск";
    day.DayLegitimate = state;
    day.EndDay();
  }
  // The last row tests an empty reason with LEGITIMATE 1: the reason stays uncoloured even though
  // 1 would otherwise give red.
  day.DayReason.clear();
  day.DayLegitimate = 1;
  day.EndDay();
  // Each string has 14 letters, from TIMESTAMP to DAYFINISHTIME. The seventh letter is REASON,
  // whose colour follows the state of that row.
  const char* expected[] = {".GRGRRA.G.RR..", ".GRGRRR.G.RR..", ".GRGRRG.G.RR..",
                            ".GRGRRB.G.RR..", ".GRGRR..G.RR..", ".GRGRR..G.RR.."};
  int row = 0;
  for (day.Table->First(); !day.Table->Eof(); day.Table->Next(), ++row)
    EXPECT_EQ(Colours(*day.Table, &TAboutEmployeeFullReport::GetCellColor), expected[row]) << row;

  // Kind 4: red lateness and absence, green morning overtime, the reason as in kind 2 (its rows
  // never have one).
  Open<TAboutEmployeeSimpleReport> simple;
  simple.TardinessThreshold = 0;
  simple.OvertimeThreshold = 0;
  simple.Day = Values(0, 12, 0, 0, 30, 20, 0, 0, 0);
  simple.EndDay();
  simple.Table->First();
  // The kind 4 columns are TIMESTAMP, TARDINESS, MISSED, REASON, LEGITIMATE, MATUTINALOVERTIME,
  // DAYSTARTTIME and DAYFINISHTIME. Lateness 12 and absence 30 are red, and morning overtime 20 is
  // green.
  EXPECT_EQ(Colours(*simple.Table, &TAboutEmployeeSimpleReport::GetCellColor), ".RR..G..");
  // The reason is written into the current row in place. The cursor stays on that row, so the next
  // Colours call reads the edited value.
  simple.Table->Edit();
  simple.Table->FieldByName("REASON").SetAsString("Врач");
  simple.Table->Post();
  // With LEGITIMATE left empty, the reason turns aqua, the colour kind 2 gives state 0.
  EXPECT_EQ(Colours(*simple.Table, &TAboutEmployeeSimpleReport::GetCellColor), ".RRA.G..");

  // Kind 3: green days and sum; kind 5: nothing.
  Open<TStandardFormFullReportReport> sheet;
  sheet.BeginEmployee();
  sheet.Day = Values(480, 0, 0, 0, 0, 0, 0, 0, 0);
  sheet.Totals = sheet.Day;
  sheet.EndDay();
  sheet.EndEmployee();
  sheet.Table->First();
  // Only DAY1, holding 8:00, and SUM are green. The six empty day columns keep the normal colour.
  EXPECT_EQ(Colours(*sheet.Table, &TStandardFormFullReportReport::GetCellColor), "G......G");
  TDetayledReport detailed;
  auto employee = MakeEmployee(7, "Иванов И. И.");
  detailed.Employee = employee.get();
  // The detailed report is built by hand rather than through Open, and its table is created
  // directly.
  detailed.Table = detailed.CreateTable();
  detailed.Table->Append();
  // Called between Append and Post, this fills the identity columns of the new row from Employee.
  // The local shared pointer keeps that employee alive until the test ends.
  detailed.FillIdentityColumns();
  detailed.Table->FieldByName("DIRECTION").SetAsString("Вход");
  detailed.Table->FieldByName("SIGN").SetAsInteger(5);
  detailed.Table->Post();
  // The six letters cover DATA, TIMESTAMP, DIRECTION, DOOR, REMARK and SIGN. None of them is
  // coloured, even with a direction and a SIGN of 5.
  EXPECT_EQ(Colours(*detailed.Table, &TDetayledReport::GetCellColor), "......");
}

// ---------------------------------------------------------------------------------------------
// Checks of the kinds

namespace {

// A calculated kind with everything its checks need.
template <class Kind>
std::unique_ptr<Kind> Checked(Harness& h, client::TQDBCommand& command,
                              model::TProgramParamsUrv& params, platform::TDateTime from,
                              platform::TDateTime to) {
  auto r = std::make_unique<Kind>();
  // Wiring to the harness makes message boxes go to h.Host, which gives the answer, and into
  // h.log, which the tests compare.
  h.Wire(*r);
  r->QDBCommand = &command;
  r->Params = &params;
  r->SetPeriod(from, to);
  // Both thresholds start at zero, a valid value, so a test can make the check fail by setting one
  // below zero.
  r->WholeSelection = true;
  r->TardinessThreshold = 0;
  r->OvertimeThreshold = 0;
  return r;
}

}  // namespace

TEST(ReportKindChecks, TheTimeSheetAsksBeforeAnyPeriodButOneWholeMonth) {
  const std::string question =
      "MessageBox Внимание!: Обычно этот отчет генерируют с первого по последнее число одного "
      "месяца.\r\n\r\nПродолжить генерацию отчета?";
  struct Case {
    const char* name;
    platform::TDateTime from, to;
    bool warning;
    TMessageBoxAnswer answer;
    bool asked, runs;
  };
  // Only a period from the first to the last day of one month skips the question. 1-31 March and
  // 1-29 February 2028, a leap year, qualify. 1-30 March and 15 March to 14 April do not, even
  // though the latter spans a month's length.
  const Case cases[] = {
      {"1 to 31 March", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31), true,
       TMessageBoxAnswer::No, false, true},
      {"1 to 30 March, No", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 30), true,
       TMessageBoxAnswer::No, true, false},
      {"1 to 30 March, Yes", EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 30), true,
       TMessageBoxAnswer::Yes, true, true},
      {"15 March to 14 April: a month's length over two months", EncodeDate(2026, 3, 15),
       EncodeDate(2026, 4, 14), true, TMessageBoxAnswer::No, true, false},
      {"February of a leap year", EncodeDate(2028, 2, 1), EncodeDate(2028, 2, 29), true,
       TMessageBoxAnswer::No, false, true},
      {"one day, the warning off", EncodeDate(2026, 3, 5), EncodeDate(2026, 3, 5), false,
       TMessageBoxAnswer::No, false, true},
  };
  client::TQDBCommand command;
  model::TProgramParamsUrv params;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.Host.Answer = c.answer;
    auto sheet = Checked<TStandardFormFullReportReport>(h, command, params, c.from, c.to);
    sheet->Form12Warning = c.warning;
    // err starts non-empty to show that CheckParams clears it in every case, including a declined
    // question, which returns false with no message.
    std::string err = "left over";
    EXPECT_EQ(sheet->CheckParams(err), c.runs);
    EXPECT_EQ(err, "");
    EXPECT_EQ(h.log, c.asked ? Log{question} : Log{});
  }

  // A failed check while the question applies stops without the question and without a box.
  Harness h;
  auto sheet = Checked<TStandardFormFullReportReport>(
      h, command, params, platform::EncodeDate(2026, 3, 2), platform::EncodeDate(2026, 3, 3));
  sheet->Form12Warning = true;
  // Removing the command makes the check fail. The test uses this failure to see whether the
  // question or the error box comes first.
  sheet->QDBCommand = nullptr;
  sheet->Execute();
  EXPECT_TRUE(h.log.empty());
  // The same failure without the question shows the box.
  sheet->Form12Warning = false;
  sheet->Execute();
  EXPECT_EQ(h.log, (Log{"MessageBox Ошибка: Не все параметры отчета заданы верно!"}));
}

TEST(ReportKindChecks, TheRunDownListAlwaysCalculatesAndShowsLateness) {
  Harness h;
  client::TQDBCommand command;
  model::TProgramParamsUrv params;
  auto report = Checked<TRunDownAndTardinessEmployees>(
      h, command, params, platform::EncodeDate(2026, 3, 2), platform::EncodeDate(2026, 3, 8));
  // All three settings are switched off before the check. CheckParams is expected to turn
  // CalcTardiness back on and still succeed.
  report->CalcTardiness = false;
  report->CalcOverTimes = false;
  report->SoftAbsencesMethod = saNone;
  report->FirmName = "ООО Ромашка";
  std::string err;
  EXPECT_TRUE(report->CheckParams(err));
  EXPECT_TRUE(report->CalcTardiness);
  report->CalcTardiness = false;  // as if the launcher's setting had held
  // The hidden list is the same whether or not CalcTardiness is on, and TARDINESS never appears in
  // it.
  report->FillHiddenColumns();
  EXPECT_EQ(report->HiddenColumns,
            (std::vector<std::string>{"FIRM", "MATUTINALOVERTIME", "OVERTIME", "DAYRUNDOWN",
                                      "DAYTARDINESS", "SOFTABSENCES"}));
}

TEST(ReportKindChecks, TheRemainedListIsMadeForOneDayOnly) {
  client::TQDBCommand command;
  model::TProgramParamsUrv params;
  {
    Harness h;
    // A period of 3-4 March covers two days, so Execute shows the one-day error box instead of
    // running.
    auto report = Checked<TRemainedOnWork>(h, command, params, platform::EncodeDate(2026, 3, 3),
                                           platform::EncodeDate(2026, 3, 4));
    report->Execute();
    EXPECT_EQ(h.log, (Log{"MessageBox Ошибка: Данный отчет генерируется только за 1 день"}));
  }
  Harness h;
  auto report = Checked<TRemainedOnWork>(h, command, params, platform::EncodeDate(2026, 3, 3),
                                         platform::EncodeDate(2026, 3, 3));
  std::string err;
  // A single day, 3 March, passes the one-day rule.
  EXPECT_TRUE(report->CheckParams(err));
  // The calculated reports' own check still applies.
  report->TardinessThreshold = -1;
  // A negative threshold fails the check shared by the calculated reports, and err is still left
  // empty.
  EXPECT_FALSE(report->CheckParams(err));
  EXPECT_EQ(err, "");
}
