/*
 * Runs one employee-day of the full algorithm. ProcessDay reads the day's passes into a vector
 * that is reused from day to day, then hands them to reports::ProcessDay along with the schedule,
 * options and presence lists. Two small adapters carry the callbacks back: TDayMessages turns the
 * algorithm's messages into protocol entries and zone names, and TDaySteps routes the replaceable
 * steps through this report's virtual methods, so a derived kind's overrides are the ones that
 * run. Schedules and zone names are cached in maps keyed by access group, so the employees of one
 * group share them, and reason records are cached per employee object. OpenData creates the day
 * lists and CloseData drops every cache.
 */
#include "reports/CalculatedFullReport.h"

#include <string>

#include "reports/ReportColumns.h"
#include "resources/ServerDatabase.h"

namespace reports {

namespace reason = res::serverdb::reason;

// The day's messages go to the protocol; zones are named by the employee's group.
class TCalculatedFullReport::TDayMessages : public IDayMessages {
 public:
  explicit TDayMessages(TCalculatedFullReport& report) : report_(report) {}
  void DayMessage(TDayMessageKind kind, const std::string& text) override {
    report_.DoMessage(static_cast<uint8_t>(kind), text);
  }
  // The returned reference stays valid because ZoneNameOf keeps each name in a std::map, whose
  // elements never move when others are added.
  const std::string& ZoneName(int32_t zone) override { return report_.ZoneNameOf(zone); }

 private:
  TCalculatedFullReport& report_;
};

// The steps a kind may replace reach the kind through the report's virtual operations.
class TCalculatedFullReport::TDaySteps : public IDaySteps {
 public:
  // Binds the position index, so the algorithm's step calls, which carry none, reach the report's
  // overrides with it.
  TDaySteps(TCalculatedFullReport& report, int32_t positionIndex)
      : report_(report), positionIndex_(positionIndex) {}
  void ApplyReasons(model::TTimeIntervalList& intervals) override {
    report_.ApplyReasons(positionIndex_, intervals);
  }
  void CalcDayWithIntervals(model::TTimeIntervalList& intervals) override {
    report_.CalcDayWithIntervals(positionIndex_, intervals);
  }
  void CalcDayWithoutIntervals() override { report_.CalcDayWithoutIntervals(positionIndex_); }

 private:
  TCalculatedFullReport& report_;
  int32_t positionIndex_;
};

void TCalculatedFullReport::OpenData() {
  TCalculatedReport::OpenData();
  DayIntervals = std::make_unique<model::TTimeIntervalList>();
  ScheduleBreaks = std::make_unique<model::TTimeIntervalList>();
  // Plans of an earlier run are dropped, and reasonsOf_ is reset so the first employee's reasons
  // are read from the newly loaded table.
  plans_.clear();
  reasonsOf_ = nullptr;
}

void TCalculatedFullReport::CloseData() {
  // Every cache is emptied here, including zoneNames_, which OpenData leaves alone, and the cached
  // field pointers, so a next run looks its fields up anew.
  TCalculatedReport::CloseData();
  DayIntervals.reset();
  ScheduleBreaks.reset();
  AbsenceGaps.reset();
  WorkMinutes = nullptr;
  plans_.clear();
  zoneNames_.clear();
  passFieldsOf_ = nullptr;
  reasons_.clear();
  reasonsOf_ = nullptr;
}

const std::string& TCalculatedFullReport::ZoneNameOf(int32_t zone) {
  const auto key = std::make_pair(EmployeeGroup(), zone);
  auto it = zoneNames_.find(key);
  // Built once per group and zone; GetZoneName scans the group's zones on every call.
  if (it == zoneNames_.end()) it = zoneNames_.emplace(key, GetZoneName(zone)).first;
  return it->second;
}

const TDayPlan& TCalculatedFullReport::DayPlan() {
  // Reused only while the day and the employee are those it was found for; ProcessDay also clears
  // WorkMinutes, so each day looks again.
  if (!WorkMinutes || planDate_ != CurrentDate || planOf_ != Employee) {
    const model::TAccessGroup* group = EmployeeGroup();
    // The key takes only the date part, so a CurrentDate carrying DateFrom's time of day still
    // meets the plan stored for that calendar day.
    const auto key = std::make_pair(group, platform::DateOf(CurrentDate));
    auto it = plans_.find(key);
    if (it == plans_.end())
      it = plans_.emplace(key, DayPlanOf(group, CurrentDate, TimeWindows())).first;
    // Points into plans_, whose nodes stay in place until OpenData or CloseData clears the map.
    WorkMinutes = &it->second;
    planDate_ = CurrentDate;
    planOf_ = Employee;
  }
  return *WorkMinutes;
}

TDayOptions TCalculatedFullReport::DayOptions() const {
  TDayOptions options;
  options.OverDayForbidMode = OverDayForbidMode;
  options.CalcTardiness = CalcTardiness;
  options.SoftAbsencesMethod = SoftAbsencesMethod;
  options.SmokeTime = SmokeTime;
  options.IncludeOvertimeInAll = IncludeOvertimeInAll;
  options.NotDinnerAsUptime = NotDinnerAsUptime;
  options.AbsenesCalcMethod = AbsenesCalcMethod;
  // Without parameters the limit reads as 0.
  options.MaximumHoursAllowed = Params ? Params->MaximumHoursAllowed : 0;
  options.MessagesLevel = MessagesLevel;
  return options;
}

const std::vector<TDayReasonRecord>& TCalculatedFullReport::EmployeeReasonRecords() {
  // Compared by pointer, so another employee object reads its reasons again even if it has the
  // same ID.
  if (reasonsOf_ == Employee) return reasons_;
  reasons_.clear();
  reasonsOf_ = Employee;
  // With no reasons table the employee gets an empty list; reasonsOf_ is already set, so the read
  // is not tried again for him.
  if (!Reasons) return reasons_;
  SelectEmployeeReasons(Employee->ID);
  // The columns the figures need are there (the reasons step checked them). A REASON table the
  // connection could not upgrade lacks the time range and BUTNOTCALC: they read as empty.
  auto field = [&](std::string_view name) { return &Reasons->FieldByName(std::string(name)); };
  auto optional = [&](std::string_view name) { return Reasons->FindField(std::string(name)); };
  const platform::TField* dateStart = field(reason::kDateStart);
  const platform::TField* dateEnd = field(reason::kDateEnd);
  const platform::TField* timeStart = optional(reason::kTimeStart);
  const platform::TField* timeEnd = optional(reason::kTimeEnd);
  const platform::TField* text = field(reason::kReason);
  const platform::TField* goodTime = field(reason::kGoodTime);
  const platform::TField* butNotCalc = optional(reason::kButNotCalc);
  const platform::TField* id = optional(reason::kId);
  for (EmployeeReasons.First(); !EmployeeReasons.Eof(); EmployeeReasons.Next()) {
    TDayReasonRecord& r = reasons_.emplace_back();
    // A column the table lacks leaves the record's default in place.
    if (id) r.Id = id->AsInteger();
    r.DateStart = dateStart->AsDateTime();
    r.DateEnd = dateEnd->AsDateTime();
    if (timeStart) r.TimeStart = timeStart->AsDateTime();
    if (timeEnd) r.TimeEnd = timeEnd->AsDateTime();
    r.Reason = text->AsString();
    r.GoodTime = goodTime->AsBoolean();
    if (butNotCalc) r.ButNotCalc = butNotCalc->AsInteger() != 0;
  }
  // Ordered once per employee; the reasons step of every day reuses this list.
  OrderReasons(reasons_);
  return reasons_;
}

void TCalculatedFullReport::ProcessDay(int32_t positionIndex) {
  // Forces DayPlan to look the schedule up again, whatever planDate_ and planOf_ hold.
  WorkMinutes = nullptr;
  // Made here if missing, so the dereference in the call below always has a list.
  if (!ScheduleBreaks) ScheduleBreaks = std::make_unique<model::TTimeIntervalList>();

  // The day loop has selected the employee's passes of the day in time order. Rows selected by
  // the index are read where they are stored; the cursor stays on the first of them.
  passes_.clear();
  // The fields are looked up again only when PassEvents is a different table from the one they
  // were found in.
  if (!passFieldsOf_ || passFieldsOf_ != PassEvents.get()) {
    zoneField_ = &PassEvents->FieldByName(std::string(col::kAccessZoneIndex));
    timeField_ = &PassEvents->FieldByName(std::string(col::kTimeVal));
    passFieldsOf_ = PassEvents.get();
  }
  const auto read = [&] { passes_.push_back({zoneField_->AsInteger(), timeField_->AsDateTime()}); };
  // With an index the rows are read straight from storage by row number; the filter path walks the
  // selection with its cursor instead.
  if (DayPasses.ByRows()) {
    PassEvents->ReadRows(DayPasses.Rows(), [&](int32_t) { read(); });
  } else {
    for (DayPasses.First(); !DayPasses.Eof(); DayPasses.Next()) read();
  }

  const model::TAccessGroup* group = EmployeeGroup();
  TDayEmployee employee;
  // An employee without an access group hands the algorithm null zones.
  employee.Zones = group ? &group->Zones : nullptr;
  employee.OverDayForbidden = Employee->OverDayForbidden;
  employee.FullFIO = Employee->FullFIO;

  TDayMessages messages(*this);
  TDaySteps steps(*this, positionIndex);
  reports::ProcessDay(passes_, employee, DayOptions(), DayPlan(), *DayIntervals, *ScheduleBreaks,
                      Positions->Items(positionIndex).Zone, ContinuousMinutes, steps, messages);
}

void TCalculatedFullReport::CalcDayWithIntervals(int32_t /*positionIndex*/,
                                                 model::TTimeIntervalList& intervals) {
  if (!ScheduleBreaks) ScheduleBreaks = std::make_unique<model::TTimeIntervalList>();
  TDayMessages messages(*this);
  reports::CalcDayWithIntervals(DayOptions(), DayPlan(), intervals, AbsenceGaps, *ScheduleBreaks,
                                Day, messages);
}

void TCalculatedFullReport::CalcDayWithoutIntervals(int32_t positionIndex) {
  const model::TAccessGroup* group = EmployeeGroup();
  TDayMessages messages(*this);
  // The flag tells the algorithm whether the employee's group lists any zones; having no group
  // counts as having none.
  reports::CalcDayWithoutIntervals(DayOptions(), DayPlan(), Positions->Items(positionIndex).Zone,
                                   group && !group->Zones.Empty(), Day, messages);
}

void TCalculatedFullReport::ApplyReasons(int32_t /*positionIndex*/,
                                         model::TTimeIntervalList& intervals) {
  // Uses the employee's cached, ordered reasons; the day's outcome goes into DayReason and
  // DayLegitimate.
  reports::ApplyReasons(DayPlan(), AbsenesCalcMethod, EmployeeReasonRecords(), CurrentDate,
                        intervals, AbsenceGaps, DayReason, DayLegitimate);
}

}  // namespace reports
