// Every report kind over organisations made at random from seeds (RandomOrganisation.h), through
// the index and through the table filters. Whatever the schedules, the log and the options:
//   - no time value is below 0:00, and no value of one day is above 24:00;
//   - every day the day loop hands a calculated kind has its intervals in time order, and none
//     of its nine values, nor any of an employee's totals, is below 0 (also where the table shows
//     no such cell, or shows 0:00 at or below a threshold);
//   - the filters and the index give the same rows and the same messages;
//   - the time sheet's sum is the worked time of kind 0 for every employee, and the violators
//     are exactly kind 0's employees who are late beyond the threshold, early or absent, with
//     the same cells;
//   - a day is the same day whatever the period it is reported in: every calculated kind gives
//     each day the same values, reason and intervals over the period as over the same period
//     started 1 and 2 days later (kind 7 over its one day), and over the period as over its weeks
//     run one by one, the positions reaching back to the same first day (an employee is left
//     out where a later start cannot know the days before it: a pass that only the positions
//     statement sees, its door not in the door list, falls between the starts; or he is under
//     the over-midnight ban and a reason that may replace his presence covers the day before the
//     later start, which the reasons statement, reading only the period, does not see); and the
//     same again with the reason rows handed to the report in reverse order.
// A failing seed names itself. CI runs the seeds 1-40; tools/report-seeds runs others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "RandomOrganisation.h"
#include "ReportTestSupport.h"
#include "common/DemoDomain.h"
#include "tests/common/ScopedClock.h"
#include "testserver/Loopback.h"
#include "model/DataInterface.h"
#include "platform/ToolArguments.h"
#include "reports/CalculatedReport.h"
#include "reports/DayAlgorithm.h"
#include "reports/DetailedReport.h"
#include "reports/EmployeeDayReports.h"
#include "reports/LaunchSettings.h"
#include "reports/ReportColumns.h"
#include "reports/RunDownReports.h"
#include "reports/StandardFormReport.h"
#include "reports/SummaryReports.h"
#include "resources/ServerDatabase.h"

using namespace reports;
using namespace reporttest;

namespace {

constexpr int kKinds = TReport::kKindCount;

// The seeds: 1-40, or those WT_REPORT_SEEDS names as "FIRST" or "FIRST:COUNT".
std::vector<uint32_t> Seeds() {
  uint32_t first = 1, count = 40;
  if (const char* text = std::getenv("WT_REPORT_SEEDS")) {
    char* end = nullptr;
    first = static_cast<uint32_t>(std::strtoul(text, &end, 10));
    count = *end == ':' ? static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10)) : 1;
  }
  std::vector<uint32_t> seeds;
  for (uint32_t k = 0; k < count; ++k) seeds.push_back(first + k);
  return seeds;
}

// The calendar day of a date the server's tables hold as text, "YYYY-MM-DD" first.
int32_t DayOfText(std::string_view text) {
  platform::TDateTime date = 0;
  EXPECT_TRUE(platform::ParseDateArgument(text.substr(0, 10), date)) << text;
  return CalendarDay(date);
}

// A calendar day as a failure names it.
std::string DayText(int32_t day) {
  return platform::DateToStr(platform::TimeStampToDateTime({.Time = 0, .Date = day}));
}

// "h:mm" as minutes; false for anything else, a negative value or "-" among them.
bool ParseMinutes(std::string_view text, int& minutes) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || text.size() != colon + 3) return false;
  int hours = 0;
  for (char c : text.substr(0, colon)) {
    if (c < '0' || c > '9') return false;
    hours = hours * 10 + (c - '0');
  }
  const char tens = text[colon + 1], ones = text[colon + 2];
  if (tens < '0' || tens > '5' || ones < '0' || ones > '9') return false;
  minutes = hours * 60 + (tens - '0') * 10 + (ones - '0');
  return true;
}

// The time sheet's DAY1..DAYN.
bool IsDayColumn(std::string_view name) {
  return name.size() > 3 && name.substr(0, 3) == "DAY" &&
         name.find_first_not_of("0123456789", 3) == std::string_view::npos;
}

bool IsValueColumn(std::string_view name) {
  for (std::string_view value : {col::kPerfected, col::kTardiness, col::kOvertime, col::kRundown,
                                 col::kMissed, col::kMatutinalOvertime, col::kSoftAbsences,
                                 col::kDayRundown, col::kDayTardiness, col::kSum}) {
    if (name == value) return true;
  }
  return IsDayColumn(name);
}

// The day values by index, as their columns are named.
constexpr std::string_view kDayValueNames[kDayValueCount] = {
    col::kPerfected,         col::kTardiness,    col::kOvertime,   col::kRundown,     col::kMissed,
    col::kMatutinalOvertime, col::kSoftAbsences, col::kDayRundown, col::kDayTardiness};

// What the watch keeps of a run: its faults, and every day the day loop handed the kind, by
// employee and day.
struct TWatch {
  std::vector<std::string> faults;
  std::map<std::pair<int32_t, int32_t>, std::string> days;  // (employee, calendar day) -> the day
  bool reverseReasons = false;  // the reason rows come in the reverse of the server's order
};

// A calculated kind that looks at the day as the day loop works on it: the day's intervals as
// they come to be evaluated and as the kind gets them (in time order, none running backwards or
// out of the day), the day's values and the employee's totals (none below 0). What it finds goes
// into the faults of the watch, and every day it hands the kind into its days. The simple kind's
// one interval is the first entry alone, with no end: its intervals are not presence and are not
// looked at.
template <class Kind>
class TWatched : public TReasonsReversible<Kind> {
 public:
  TWatched(TWatch& watch, bool presence)
      : watch_(watch), faults_(watch.faults), presence_(presence) {
    this->ReverseReasons = watch.reverseReasons;
  }

 protected:
  // Before the short breaks are merged, which may hide intervals out of order.
  void CalcDayWithIntervals(int32_t positionIndex, model::TTimeIntervalList& intervals) override {
    LookAtOrder(intervals, "evaluated");
    Kind::CalcDayWithIntervals(positionIndex, intervals);
  }
  void EndDay() override {
    const model::TTimeIntervalList& intervals = *this->DayIntervals;
    LookAtOrder(intervals, "written");
    std::string day;
    for (int i = 0; i < kDayValueCount; ++i) {
      if (this->Day[i] < 0)
        Fault(std::string(kDayValueNames[i]) + " " + std::to_string(this->Day[i]) +
              Spans(intervals));
      day += std::string(kDayValueNames[i]) + "=" + std::to_string(this->Day[i]) + " ";
    }
    day += "reason=\"" + this->DayReason + "\" state=" + std::to_string(this->DayLegitimate);
    if (presence_) day += " intervals:" + Spans(intervals);
    watch_.days.emplace(std::make_pair(this->Employee->ID, CalendarDay(this->CurrentDate)), day);
    Kind::EndDay();
  }
  void EndEmployee() override {
    for (int i = 0; i < kDayValueCount; ++i) {
      if (this->Totals[i] < 0)
        Fault("total " + std::string(kDayValueNames[i]) + " " + std::to_string(this->Totals[i]));
    }
    Kind::EndEmployee();
  }

 private:
  void LookAtOrder(const model::TTimeIntervalList& intervals, const char* when) {
    if (!presence_) return;
    for (int i = 0; i < intervals.Count(); ++i) {
      const model::TTimeInterval& interval = intervals.Items(i);
      const bool ordered = i == 0 || intervals.Items(i - 1).EndMinute <= interval.StartMinute;
      if (!ordered || interval.StartMinute < 0 || interval.EndMinute > kMinutesPerDay ||
          interval.EndMinute < interval.StartMinute) {
        Fault(std::string("intervals out of time order, ") + when + ":" + Spans(intervals));
        return;
      }
    }
  }
  static std::string Spans(const model::TTimeIntervalList& intervals) {
    std::string text;
    for (const auto& i : intervals)
      text += " " + std::to_string(i->StartMinute) + ".." + std::to_string(i->EndMinute);
    return text;
  }
  void Fault(const std::string& what) {
    if (faults_.size() >= 20) return;  // enough to see the fault by
    faults_.push_back("employee " + std::to_string(this->Employee->ID) + ", " +
                      platform::DateToStr(this->CurrentDate) + ": " + what);
  }

  TWatch& watch_;
  std::vector<std::string>& faults_;
  const bool presence_;
};

template <class Kind>
std::unique_ptr<TReport> Watched(int kind, TWatch& watch, bool presence = true) {
  auto report = std::make_unique<TWatched<Kind>>(watch, presence);
  // The class the program makes for the kind, so that what is watched is what runs.
  const auto made = TReport::CreateByKind(static_cast<uint8_t>(kind));
  const TReport* program = made.get();
  EXPECT_TRUE(program && typeid(*program) == typeid(Kind)) << "kind " << kind;
  return report;
}

// The kind's report, watched when it is a calculated kind.
std::unique_ptr<TReport> CreateWatched(int kind, TWatch& watch) {
  switch (kind) {
    case 0:
      return Watched<TPerfectedTimeFullReport>(kind, watch);
    case 1:
      return Watched<TListOfViolatorsFullReport>(kind, watch);
    case 2:
      return Watched<TAboutEmployeeFullReport>(kind, watch);
    case 3:
      return Watched<TStandardFormFullReportReport>(kind, watch);
    case 4:
      return Watched<TAboutEmployeeSimpleReport>(kind, watch, false);
    case 6:
      return Watched<TRunDownAndTardinessEmployees>(kind, watch);
    case 7:
      return Watched<TRemainedOnWork>(kind, watch);
    default:
      return TReport::CreateByKind(static_cast<uint8_t>(kind));
  }
}

bool IsCalculated(int kind) { return kind != 5; }

// One run's table, cell by cell, and its messages, and what the watch saw of its days.
struct TKindRun : TWatch {
  bool ready = false;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  std::vector<Message> messages;

  // The cell of a row by column name; "" without the column.
  std::string Cell(const std::vector<std::string>& row, std::string_view column) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == column) return row[i];
    return {};
  }
  // Each row as its cells joined by "|".
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& row : rows) lines.push_back(Line(row));
    return lines;
  }
  static std::string Line(const std::vector<std::string>& row) {
    std::string line;
    for (const std::string& cell : row) line += cell + "|";
    return line;
  }
};

class ReportInvariants : public testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    organisation_ = randomorg::MakeOrganisation(GetParam());
    for (const std::string& sql : organisation_.Sql) server_.Exec(sql);
    testcommon::LoadDomain(server_.Engine().Handle(), h_.Domain);
    const randomorg::TRunSettings& s = organisation_.Settings;
    // The run's settings as the program's parameters and panel hold them.
    params_.SetBackDays(s.BackDays);
    params_.MaximumHoursAllowed = s.MaximumHoursAllowed;
    params_.SetMessagesLevel(s.MessagesLevel);
    params_.SetAllowFreeWorkPlan(s.AllowFreeWorkPlan);
    params_.SetAllowOverDayForbid(s.OverDayForbidMode);
    params_.SetCalcOverTimes(s.CalcOverTimes);
    params_.SetCalcTardiness(s.CalcTardiness);
    params_.SetSoftAbsencesMethod(s.SoftAbsencesMethod);
    params_.SetAbsenesCalcMethod(s.AbsenesCalcMethod);
    params_.SetIncludeOvertimeInAll(s.IncludeOvertimeInAll);
    params_.SetNotDinnerAsUptime(s.NotDinnerAsUptime);
    params_.SetFullDetayledReport(s.FullDetail);
    panel_ = {s.OvertimeThreshold, s.TardinessThreshold, s.SmokeTime};
    const randomorg::TSelection& selection = organisation_.Selection;
    for (const auto& e : h_.Domain.Employees) {
      const bool chosen = selection.Whole
                              ? selection.Department == -1 || e->Section == selection.Department
                              : std::find(selection.Employees.begin(), selection.Employees.end(),
                                          e->ID) != selection.Employees.end();
      if (chosen) employees_.Add(e);
    }
  }

  // How a kind is run: over which days, with the positions reaching how far back, and the
  // reason rows in which order.
  struct TRunSetup {
    platform::TDateTime from = 0;
    platform::TDateTime to = 0;
    int32_t backDays = 0;
    bool reverseReasons = false;
  };

  // The kind over the period (the one day for kind 7), as the launch makes it.
  TKindRun Execute(int kind, bool filterPath) {
    TRunSetup setup;
    setup.from = kind == 7 ? organisation_.OneDay : organisation_.From;
    setup.to = kind == 7 ? organisation_.OneDay : organisation_.To;
    setup.backDays = organisation_.Settings.BackDays;
    return Execute(kind, filterPath, setup);
  }

  TKindRun Execute(int kind, bool filterPath, const TRunSetup& setup) {
    TKindRun run;
    run.reverseReasons = setup.reverseReasons;
    auto report = CreateWatched(kind, run);
    h_.Messages.clear();
    h_.log.clear();
    h_.Wire(*report);
    report->QDBCommand = &server_.Command();
    params_.SetBackDays(setup.backDays);
    report->Params = &params_;
    reports::SetReportFromParams(*report, params_, panel_, setup.from, setup.to);
    report->ReportEmployees = employees_;
    report->WholeSelection = organisation_.Selection.Whole;
    if (organisation_.Selection.Whole) report->DepartmentId = organisation_.Selection.Department;
    report->UseFilterPath = filterPath;
    report->Execute();

    run.ready = std::find(h_.log.begin(), h_.log.end(), "OnReady window") != h_.log.end() &&
                std::find(h_.log.begin(), h_.log.end(), "OnError") == h_.log.end();
    run.messages = h_.Messages;
    if (!report->Table) return run;
    platform::TDataSet& table = *report->Table;
    for (int f = 0; f < table.FieldCount(); ++f) run.columns.push_back(table.Fields(f).FieldName());
    for (table.First(); !table.Eof(); table.Next()) {
      std::vector<std::string>& row = run.rows.emplace_back();
      for (int f = 0; f < table.FieldCount(); ++f) row.push_back(table.Fields(f).AsString());
    }
    return run;
  }

  // No value below 0:00; a day's values up to 24:00, totals up to 24:00 a day.
  void ExpectSoundValues(int kind, const TKindRun& run) {
    const int days = kind == 7 ? 1 : static_cast<int>(organisation_.To - organisation_.From) + 1;
    const bool dayRows = kind == 2 || kind == 4 || kind == 6 || kind == 7;
    for (const auto& row : run.rows) {
      for (size_t i = 0; i < run.columns.size(); ++i) {
        const std::string& name = run.columns[i];
        std::string text = row[i];
        if (name == col::kDayStartTime || name == col::kDayFinishTime) {
          // "h:mm", or a text with the time in brackets; the simple kind leaves them empty.
          if (text.empty() && kind == 4) continue;
          const size_t open = text.find('(');
          if (open != std::string::npos) text = text.substr(open + 1, text.size() - open - 2);
        } else if (!IsValueColumn(name)) {
          continue;
        }
        const bool total = !dayRows && !IsDayColumn(name);
        // The early leavings before the ends of the planned blocks count one departure against
        // every later block of the day, so a day of several blocks may sum above 24:00: only
        // their sign is checked.
        const bool bounded = name != col::kDayRundown;
        int minutes = 0;
        if (!ParseMinutes(text, minutes) || (bounded && minutes > (total ? days : 1) * 24 * 60)) {
          ADD_FAILURE() << "kind " << kind << ", " << name << " = \"" << row[i] << "\" in the row "
                        << TKindRun::Line(row);
        }
      }
    }
  }

  // The passes that place an employee before a period but are never paired within one: entries
  // and exits through a door that is not in the door list (the positions statement does not
  // join the doors). By employee, the day numbers they fall on.
  std::map<int32_t, std::vector<int32_t>> PassesForPositionsOnly() {
    std::map<int32_t, std::vector<int32_t>> days;
    testcommon::detail::ForEachRow(
        server_.Engine().Handle(),
        R"(SELECT HozOrgan, substr(TimeVal, 1, 10) FROM pLogData WHERE Event = 32 AND
 AccessZoneIndex <> -1 AND Mode IN (1, 2) AND DoorIndex NOT IN (SELECT "Index" FROM Doors))",
        [&](sqlite3_stmt* row) {
          days[sqlite3_column_int(row, 0)].push_back(DayOfText(testcommon::detail::Text(row, 1)));
        });
    return days;
  }

  // The reasons of the employees under the over-midnight ban that may replace the day's presence
  // (excused and not counted, or excused over several days where such a reason counts as a full
  // day), as first and last day numbers. The ban acts only on presence that reaches midnight, so
  // it leaves him inside after such a day; a period that starts after it does not load the
  // reason and starts him outside.
  std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> ExcusedReasonsUnderTheBan() {
    std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> reasons;
    const auto mode = static_cast<TOverDayForbidMode>(organisation_.Settings.OverDayForbidMode);
    if (!LimitsOverMidnight(mode)) return reasons;
    testcommon::detail::ForEachRow(
        server_.Engine().Handle(),
        ("SELECT R.EMPLOYEEID, R.DATESTART, R.DATEEND FROM REASON R JOIN PLIST P ON "
         "P.ID = R.EMPLOYEEID WHERE R.GOODTIME = 'True' AND (P.SPACK & " +
         std::to_string(res::serverdb::kSpackOverDayForbidden) + ") <> 0 AND (R.BUTNOTCALC <> 0" +
         (organisation_.Settings.AbsenesCalcMethod == 0 ? " OR R.DATESTART <> R.DATEEND)" : ")"))
            .c_str(),
        [&](sqlite3_stmt* row) {
          reasons[sqlite3_column_int(row, 0)].emplace_back(
              DayOfText(testcommon::detail::Text(row, 1)),
              DayOfText(testcommon::detail::Text(row, 2)));
        });
    return reasons;
  }

  // Whether the employee's days from `first` on may differ from those of a period that starts
  // on `baseFrom`, because the later start cannot know the days before it: a pass only the
  // positions see falls between the two starts, or he is under the over-midnight ban and an
  // excused reason, which the reasons statement of the later period does not read, covers the
  // day before `first`.
  bool LeftOut(int32_t employee, platform::TDateTime baseFrom, platform::TDateTime first) {
    if (!positionsOnly_) positionsOnly_ = PassesForPositionsOnly();
    if (!excusedUnderBan_) excusedUnderBan_ = ExcusedReasonsUnderTheBan();
    const auto only = positionsOnly_->find(employee);
    if (only != positionsOnly_->end() &&
        std::any_of(only->second.begin(), only->second.end(), [&](int32_t d) {
          return d >= CalendarDay(baseFrom) && d < CalendarDay(first);
        }))
      return true;
    const auto excused = excusedUnderBan_->find(employee);
    return first > baseFrom && excused != excusedUnderBan_->end() &&
           std::any_of(excused->second.begin(), excused->second.end(), [&](const auto& r) {
             return r.first < CalendarDay(first) && CalendarDay(first) - 1 <= r.second;
           });
  }

  // Every day `other` reports from `first` on is the day `base` reported, but for the employees
  // left out.
  void ExpectSameDays(const TKindRun& base, const TKindRun& other, platform::TDateTime baseFrom,
                      platform::TDateTime first, const std::string& what) {
    int shown = 0;
    for (const auto& [key, day] : other.days) {
      if (key.second < CalendarDay(first) || LeftOut(key.first, baseFrom, first)) continue;
      const auto same = base.days.find(key);
      const std::string expected = same == base.days.end() ? "(no such day)" : same->second;
      if (day != expected && shown++ < 5) {
        ADD_FAILURE() << what << ": employee " << key.first << ", "
                      << DayText(key.second) << "\n  from "
                      << platform::DateToStr(baseFrom) << ": " << expected << "\n  from "
                      << platform::DateToStr(first) << ": " << day;
      }
    }
    if (shown > 5) ADD_FAILURE() << what << ": " << shown - 5 << " days more differ";
  }

  std::optional<std::map<int32_t, std::vector<int32_t>>> positionsOnly_;
  std::optional<std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>>> excusedUnderBan_;
  randomorg::TOrganisation organisation_;
  testserver::Loopback server_;
  Harness h_;
  model::TProgramParamsUrv params_;
  reports::TPanelNumbers panel_;
  model::TEmployeeList employees_;
  testcommon::ScopedClock clock_{platform::EncodeDateTime(2027, 1, 10, 9, 0, 0, 0)};
};

}  // namespace

TEST_P(ReportInvariants, EveryKindOnAGeneratedOrganisation) {
  SCOPED_TRACE("seed " + std::to_string(GetParam()) + "; again with: tools/report-seeds " +
               std::to_string(GetParam()));
  SCOPED_TRACE(organisation_.Settings.Text());
  ASSERT_FALSE(h_.Domain.Employees.Empty());

  std::vector<TKindRun> runs;
  for (int kind = 0; kind < kKinds; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    TKindRun indexed = Execute(kind, false);
    const TKindRun filtered = Execute(kind, true);
    ASSERT_TRUE(indexed.ready);
    ASSERT_TRUE(filtered.ready);
    EXPECT_EQ(indexed.faults, std::vector<std::string>{});
    EXPECT_EQ(indexed.faults, filtered.faults);
    EXPECT_EQ(indexed.Lines(), filtered.Lines());
    EXPECT_EQ(indexed.messages, filtered.messages);
    ExpectSoundValues(kind, indexed);
    runs.push_back(std::move(indexed));
  }

  // Kind 0 against the time sheet and the violators.
  const TKindRun& worked = runs[0];
  std::map<std::string, std::string> perfected, sums;
  std::vector<std::string> violators, listed;
  for (const auto& row : worked.rows) {
    const std::string id = worked.Cell(row, col::kId);
    perfected[id] = worked.Cell(row, col::kPerfected);
    const std::string late = worked.Cell(row, col::kTardiness);
    const std::string early = worked.Cell(row, col::kRundown);
    const std::string missed = worked.Cell(row, col::kMissed);
    if (late != "0:00" || early != "0:00" || missed != "0:00")
      violators.push_back(id + "|" + late + "|" + early + "|" + missed);
  }
  const TKindRun& sheet = runs[3];
  for (const auto& row : sheet.rows) sums[sheet.Cell(row, col::kId)] = sheet.Cell(row, col::kSum);
  EXPECT_EQ(sums, perfected);
  const TKindRun& list = runs[1];
  for (const auto& row : list.rows) {
    listed.push_back(list.Cell(row, col::kId) + "|" + list.Cell(row, col::kTardiness) + "|" +
                     list.Cell(row, col::kRundown) + "|" + list.Cell(row, col::kMissed));
  }
  EXPECT_EQ(listed, violators);
}

TEST_P(ReportInvariants, ADayIsTheSameDayWhateverThePeriodAndTheRowOrder) {
  SCOPED_TRACE("seed " + std::to_string(GetParam()) + "; again with: tools/report-seeds " +
               std::to_string(GetParam()));
  SCOPED_TRACE(organisation_.Settings.Text());
  ASSERT_FALSE(h_.Domain.Employees.Empty());
  const platform::TDateTime from = organisation_.From, to = organisation_.To;
  const int32_t back = organisation_.Settings.BackDays;
  // A later start reaches back as far as the period's own start does.
  const auto startingOn = [&](platform::TDateTime first, platform::TDateTime last) {
    return TRunSetup{first, last, back + static_cast<int32_t>(first - from), false};
  };
  std::map<int, TKindRun> base;
  for (int kind = 0; kind < kKinds; ++kind) {
    if (IsCalculated(kind) && kind != 7) base.emplace(kind, Execute(kind, false));
  }

  for (auto& [kind, period] : base) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ASSERT_TRUE(period.ready);

    // The reason rows handed over last first: the same table, the same days.
    TRunSetup turned = startingOn(from, to);
    turned.reverseReasons = true;
    const TKindRun reversed = Execute(kind, false, turned);
    EXPECT_EQ(reversed.Lines(), period.Lines());
    ExpectSameDays(period, reversed, from, from, "the reasons in reverse order");

    // Kind 4 never moves the position: by its rules, each of its days depends on where the
    // period starts.
    if (kind == 4) continue;
    for (int later = 1; later <= 2 && from + later <= to; ++later) {
      const TKindRun run = Execute(kind, false, startingOn(from + later, to));
      ASSERT_TRUE(run.ready);
      ExpectSameDays(period, run, from, from + later,
                     "started " + std::to_string(later) + " days later");
    }
    if (to - from >= 7) {
      for (platform::TDateTime week = from; week <= to; week += 7) {
        const TKindRun run = Execute(kind, false, startingOn(week, std::min(week + 6, to)));
        ASSERT_TRUE(run.ready);
        ExpectSameDays(period, run, from, week, "the week from " + platform::DateToStr(week));
      }
    }
  }

  // Kind 7 reports one day: that day as kind 2 reports it over the period, and with the reason
  // rows reversed.
  for (bool reverse : {false, true}) {
    TRunSetup day = startingOn(organisation_.OneDay, organisation_.OneDay);
    day.reverseReasons = reverse;
    const TKindRun run = Execute(7, false, day);
    ASSERT_TRUE(run.ready);
    ExpectSameDays(base.at(2), run, from, organisation_.OneDay,
                   reverse ? "kind 7, the reasons in reverse order" : "kind 7");
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReportInvariants, testing::ValuesIn(Seeds()),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           return "Seed" + std::to_string(info.param);
                         });
