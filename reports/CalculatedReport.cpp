/*
 * Holds the common run of the calculated reports. OpenData first finds each report employee's
 * position at DateFrom from the passes of the back days, then loads the reasons of the period.
 * ProcessEmployee then walks the employee's days from DateFrom to DateTo, calls the virtual
 * ProcessDay for each day and sums the day values into Totals. The employee's access group, the
 * position index and the per-employee reasons selection are found lazily and cached by employee
 * pointer or list identity. Stops are checked between employees and between days, so a stopped run
 * can leave employees without a position, and ProcessEmployee then takes them as outside.
 */
#include "reports/CalculatedReport.h"

#include <stdexcept>

#include "model/uparams.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "reports/ReportColumns.h"
#include "resources/ReportStrings.h"
#include "resources/ServerDatabase.h"

namespace reports {

namespace reason = res::serverdb::reason;

using platform::Format;

// ---------------------------------------------------------------------------------------------
// Positions

bool TCalculatedReportWithPositions::CheckParams(std::string& err) {
  if (!TReport::CheckParams(err)) return false;
  // The positions step and the day algorithm read their options from the parameters.
  if (!Params) {
    err = res::kReportParamsError;
    return false;
  }
  return true;
}

const model::TAccessGroup* TCalculatedReportWithPositions::EmployeeGroup() const {
  if (!Employee || !Domain) return nullptr;
  // Found once per employee object, because every day and every zone name asks for it.
  if (groupOf_ != Employee) {
    group_ = Employee->AccessGroup(Domain->AccessGroups).get();  // the employee keeps it
    groupOf_ = Employee;
  }
  return group_;
}

const model::TTimeWindows& TCalculatedReportWithPositions::TimeWindows() const {
  return Domain->TimeWindows;
}

std::string TCalculatedReportWithPositions::GetZoneName(int32_t zone) const {
  // A zone listed in the group shows its own name, zone 0 included.
  if (const model::TAccessGroup* group = EmployeeGroup()) {
    // A zone the group lists wins, 0 and -1 included, before the fixed names below are tried.
    for (const auto& z : group->Zones) {
      if (z->Index == zone) return z->Name;
    }
  }
  // 0 and -1 both read as outside; any other unlisted number, such as 7, gets the unknown-zone
  // text with that number.
  return zone == 0 || zone == -1 ? std::string(res::kOutsideZoneName)
                                 : Format(res::kUnknownZoneName, {zone});
}

std::string TCalculatedReportWithPositions::BuildPositionsSQL() const {
  std::string_view from;
  // PersonRestrictionSQL fills from, which is formatted into kPositionsSQL; the restriction and
  // then the ordering follow.
  const std::string restriction = PersonRestrictionSQL(from);
  return Format(res::kPositionsSQL, {from}) + restriction + std::string(res::kPositionsOrderSQL);
}

void TCalculatedReportWithPositions::OpenData() {
  TReport::OpenData();
  LoadPositions();
}

void TCalculatedReportWithPositions::CloseData() {
  // Positions are dropped before the base closes.
  Positions.reset();
  TReport::CloseData();
}

void TCalculatedReportWithPositions::LoadPositions() {
  if (model::IProgressBar* bar = ProgressBar()) {
    // One step for each report employee; each pass of the loop below steps once.
    bar->SetMax(ReportEmployees.Count());
    bar->SetPosition(bar->Min());
  }
  SetStatus(std::string(res::kPositionsStatus));
  ProcessMessages();
  // Stopped while the passes came: the run ends without the rest of its data.
  if (Terminated) return;

  client::TQTable query;
  query.SetQDBCommand(QDBCommand);
  query.SetSQL(BuildPositionsSQL());
  model::SetParamsDateTime(query);
  // Both keep the time of day of DateFrom.
  query.Params()
      .ParamByName(std::string(res::kStartParam))
      .SetAsDateTime(DateFrom - Params->GetBackDays());
  query.Params().ParamByName(std::string(res::kFinishParam)).SetAsDateTime(DateFrom - 1.0);
  client::OpenQuery(query);

  Positions = std::make_unique<model::TEmployeePositionList>();
  TRowIndex index;
  TRowSelection passes;  // declared after the query, so it lets go of it first
  // The index over col::kHozOrgan is built once; the filter path filters the query separately for
  // each employee instead.
  if (!UseFilterPath) BuildEmployeeIndex(query, col::kHozOrgan, index);

  for (const auto& employee : ReportEmployees) {
    SetStatus(Format(res::kPositionStatus, {employee->FIO}));
    ProcessMessages();
    if (Terminated) break;

    if (UseFilterPath) {
      passes.SelectByFilter(query, Format(res::kPositionsFilter, {employee->ID}));
    } else {
      passes.SelectRows(query, index.Rows(EmployeeKey(employee->ID)));
    }
    // Every employee the loop reaches gets a position, with or without passes; without passes it
    // keeps the defaults.
    model::TEmployeePosition& position = Positions->Add();
    position.EmployeeId = employee->ID;

    const auto group = employee->AccessGroup(Domain->AccessGroups);
    if (!group) DoMessage(mkWarning, Format(res::kNoAccessGroupWarning, {employee->FIO}));

    if (!passes.IsEmpty()) {
      passes.Last();  // the latest pass, by the statement's order
      // The fields are read from query after passes.Last(), so moving the selection moves the
      // query's cursor onto that row.
      const int32_t zone = query.FieldByName(std::string(col::kAccessZoneIndex)).AsInteger();
      // The zone stands only if it is positive and listed in the group; for example, zone 5 with
      // no group, or zone 0, becomes -1.
      position.Zone = zone > 0 && group && group->Zones.IndexOfZone(zone) != -1 ? zone : -1;
      position.Door = query.FieldByName(std::string(col::kDoorIndex)).AsInteger();
      const TDateTime day = query.FieldByName(std::string(col::kPositionDay)).AsDateTime();
      // Warns when the last pass lies two or more days before DateFrom.
      if (platform::DaysBetween(DateFrom, day) >= 2) {
        DoMessage(mkWarning, Format(res::kOverDayPositionWarning,
                                          {employee->FIO, platform::DateToStr(DateFrom)}));
      }
      // Only a person inside a known zone is checked for a stay that runs into the period, and
      // InsideAtStart may set the zone to 0.
      if (position.Zone > 0) {
        std::vector<TDayPass> before;
        const platform::TField& zoneField = query.FieldByName(std::string(col::kAccessZoneIndex));
        const platform::TField& timeField = query.FieldByName(std::string(col::kTimeVal));
        // Collects all the employee's selected back-day passes, in the statement's order.
        for (passes.First(); !passes.Eof(); passes.Next())
          before.push_back({zoneField.AsInteger(), timeField.AsDateTime()});
        InsideAtStart(*employee, position, before);
      }
    }

    if (model::IProgressBar* bar = ProgressBar()) bar->StepIt();
    ProcessMessages();
    if (Terminated) break;
  }
}

// ---------------------------------------------------------------------------------------------
// Options, reasons and the day loop

bool TCalculatedReport::CheckParams(std::string& err) {
  if (!TCalculatedReportWithPositions::CheckParams(err)) return false;
  // Thresholds never set: stop without a box (err stays empty).
  return TardinessThreshold != -1 && OvertimeThreshold != -1;
}

void TCalculatedReport::FillHiddenColumns() {
  TCalculatedReportWithPositions::FillHiddenColumns();
  if (!CalcOverTimes) {
    HiddenColumns.emplace_back(col::kMatutinalOvertime);
    HiddenColumns.emplace_back(col::kOvertime);
  }
  if (!CalcTardiness) {
    HiddenColumns.emplace_back(col::kTardiness);
    HiddenColumns.emplace_back(col::kRundown);
    HiddenColumns.emplace_back(col::kDayRundown);
    HiddenColumns.emplace_back(col::kDayTardiness);
  }
  if (SoftAbsencesMethod == saNone) HiddenColumns.emplace_back(col::kSoftAbsences);
}

std::string TCalculatedReport::BuildReasonsSQL() const {
  std::string sql(res::kReasonsSQL);
  // With the whole selection every reason of the period is read; otherwise the statement is
  // limited to the report's employee IDs.
  if (!WholeSelection) sql += Format(res::kReasonsRestrictionSQL, {EmployeeIdList()});
  return sql + std::string(res::kReasonsOrderSQL);
}

void TCalculatedReport::OpenData() {
  TCalculatedReportWithPositions::OpenData();
  // A stop during the positions step skips the reasons; Reasons then stays null and
  // EmployeeReasonRecords yields empty lists.
  if (!Terminated) LoadReasons();
}

void TCalculatedReport::CloseData() {
  // The selection and its index are cleared before the table they were made over is freed.
  EmployeeReasons = TRowSelection();
  reasonIndex_.Clear();
  positionsIndexed_ = nullptr;
  // The position caches are cleared so the next run indexes its own list.
  positionOf_.clear();
  stayAtStart_.clear();
  Reasons.reset();
  TCalculatedReportWithPositions::CloseData();
}

void TCalculatedReport::LoadReasons() {
  SetStatus(std::string(res::kReasonsStatus));
  Reasons = std::make_unique<client::TQTable>();
  reasonIndex_.Clear();
  Reasons->SetQDBCommand(QDBCommand);
  Reasons->SetSQL(std::vector<std::string>{BuildReasonsSQL()});
  model::SetParamsDateTime(*Reasons);
  Reasons->Params().ParamByName(std::string(res::kReasonsDateFromParam)).SetAsDateTime(DateFrom);
  Reasons->Params().ParamByName(std::string(res::kReasonsDateToParam)).SetAsDateTime(DateTo);
  try {
    client::OpenQuery(*Reasons);
  } catch (const std::exception& e) {
    // Any library exception leaves as a std::runtime_error with the same message.
    throw std::runtime_error(e.what());
  }
  // An older table may lack the time range, BUTNOTCALC and OPERATOR (the connect sequence adds
  // the last two); without any other column the figures would come out wrong without a word, so
  // the run fails with the name of the first one missing.
  for (std::string_view column : {reason::kEmployeeId, reason::kReason, reason::kDateStart,
                                  reason::kDateEnd, reason::kGoodTime})
    Reasons->FieldByName(std::string(column));
}

void TCalculatedReport::SelectEmployeeReasons(int32_t employeeId) {
  if (UseFilterPath) {
    EmployeeReasons.SelectByFilter(*Reasons, Format(res::kReasonsFilter, {employeeId}));
    return;
  }
  // The index is built on first use and kept until LoadReasons or CloseData clears it.
  if (!reasonIndex_.Built()) BuildEmployeeIndex(*Reasons, col::kEmployeeId, reasonIndex_);
  EmployeeReasons.SelectRows(*Reasons, reasonIndex_.Rows(EmployeeKey(employeeId)));
}

void TCalculatedReport::InsideAtStart(const model::TEmployee& employee,
                                      model::TEmployeePosition& position,
                                      std::span<const TDayPass> passes) {
  // When the over-midnight mode applies limits and the employee may not stay over a day, he starts
  // the period outside.
  if (LimitsOverMidnight(OverDayForbidMode) && employee.OverDayForbidden) {
    position.Zone = 0;
    return;
  }
  const auto group = employee.AccessGroup(Domain->AccessGroups);
  int32_t stay = 0;
  // On true, StayIntoPeriod puts the length of the stay at DateFrom into stay, which later starts
  // ContinuousMinutes; on false the employee starts outside (zone 0).
  if (StayIntoPeriod(passes, group ? &group->Zones : nullptr, DateFrom,
                     Params->MaximumHoursAllowed, stay)) {
    // try_emplace keeps any value already stored for this ID.
    stayAtStart_.try_emplace(employee.ID, stay);
  } else {
    position.Zone = 0;
  }
}

void TCalculatedReport::ApplyFreeWorkPlan() {
  // Applies only when the report allows free plans and the employee has one.
  if (!AllowFreeWorkPlan || !Employee->FreeWorkPlan) return;
  Day[dvTardiness] = Day[dvRundown] = Day[dvMissed] = Day[dvDayRundown] = Day[dvDayTardiness] = 0;
  // Overtime is added into the worked time before being zeroed, unless it is counted there
  // already: Perfected 480, Overtime 60 and MatutinalOvertime 30 give 570.
  if (!IncludeOvertimeInAll) Day[dvPerfected] += Day[dvOvertime] + Day[dvMatutinalOvertime];
  Day[dvMatutinalOvertime] = Day[dvOvertime] = Day[dvSoftAbsences] = 0;
}

int32_t TCalculatedReport::PositionIndexOf(int32_t employeeId) {
  // Positions are only ever added to; a list that is another or shorter is indexed anew.
  if (positionsIndexed_ != Positions.get() || Positions->Count() < positionsSeen_) {
    positionsIndexed_ = Positions.get();
    positionsSeen_ = 0;
    positionOf_.clear();
  }
  // The first position of an employee stays his (try_emplace keeps it).
  for (; positionsSeen_ < Positions->Count(); ++positionsSeen_)
    positionOf_.try_emplace(Positions->Items(positionsSeen_).EmployeeId, positionsSeen_);
  const auto it = positionOf_.find(employeeId);
  // -1 when the employee has no position in the list.
  return it == positionOf_.end() ? -1 : it->second;
}

void TCalculatedReport::ProcessEmployee() {
  // A run whose positions step never made the list still gets one here.
  if (!Positions) Positions = std::make_unique<model::TEmployeePositionList>();
  PositionIndex = PositionIndexOf(Employee->ID);
  if (PositionIndex == -1) {
    // Only a stopped positions step leaves an employee without one: take him as outside.
    DoMessage(mkWarning, Format(res::kNoPositionWarning, {Employee->FIO}));
    Positions->Add().EmployeeId = Employee->ID;
    PositionIndex = Positions->Count() - 1;
  }
  // Days keep DateFrom's time of day; adding 1.0 per day preserves it.
  CurrentDate = DateFrom;
  Totals = {};

  BeginEmployee();
  const auto stay = stayAtStart_.find(Employee->ID);
  // The minutes of a stay already running at DateFrom, found by the positions step, start the
  // continuous count; otherwise it starts at 0.
  ContinuousMinutes = stay == stayAtStart_.end() ? 0 : stay->second;
  // Because this is a do-while, the first day is processed even when DateFrom lies after DateTo.
  do {
    if (Terminated) break;
    if (MessageAllowed(mkInformation)) {
      DoMessage(mkInformation,
                Format(res::kDayStartTrace, {Employee->FIO, platform::DateToStr(CurrentDate)}));
      DoMessage(mkInformation,
                Format(res::kDayZoneTrace, {GetZoneName(Positions->Items(PositionIndex).Zone)}));
    }
    Day = {};
    DayReason.clear();
    // The day's passes are selected before ProcessDay, which reads them from DayPasses.
    SelectDayPasses(Employee->ID, CurrentDate);
    ProcessDay(PositionIndex);
    // The free-plan adjustment comes after the day is computed and before it is added to Totals,
    // so the totals include it.
    ApplyFreeWorkPlan();
    for (int i = 0; i < kDayValueCount; ++i) Totals[i] += Day[i];
    EndDay();
    CurrentDate += 1.0;
    if (model::IProgressBar* bar = ProgressBar()) bar->StepIt();
    if (Terminated) break;
  } while (CurrentDate <= DateTo);
  // EndEmployee runs even after a stop.
  EndEmployee();
}

}  // namespace reports
