/*
 * Two per-employee reports, kinds 2 and 4, each write one row per date. Kind 2 runs the full day
 * calculation of its base and then keeps the first and last minutes of the processed intervals for
 * the start and finish columns. Kind 4 takes only the first pass into one of the group's zones and
 * derives tardiness and morning overtime from it against the planned start. Each kind builds its
 * table and visual info from one column list. Its cells are coloured by column, with the reason
 * column coloured by the row's reason state.
 */
#include "reports/EmployeeDayReports.h"

#include <algorithm>

#include "model/DataInterface.h"
#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "reports/KindTables.h"
#include "reports/ReportColumns.h"
#include "resources/ReportStrings.h"

namespace reports {

namespace {

using model::MinutesToStr;
using platform::Format;

// Built once on first call and shared by CreateTable and CreateColumnVisualInfo, so the table and
// its looks stay matched.
const std::vector<TKindColumn>& FullColumns() {
  static const std::vector<TKindColumn> columns = WithIdentityColumns({
      kTimestampColumn,
      ValueColumn(col::kPerfected, res::kPerfectedTitle),
      ValueColumn(col::kTardiness, res::kTardinessTitle),
      ValueColumn(col::kOvertime, res::kOvertimeTitle),
      ValueColumn(col::kRundown, res::kRundownTitle),
      ValueColumn(col::kMissed, res::kMissedTitle),
      kReasonColumn,
      kLegitimateColumn,
      ValueColumn(col::kMatutinalOvertime, res::kMatutinalOvertimeTitle),
      ValueColumn(col::kSoftAbsences, res::kSoftAbsencesDayTitle),
      ValueColumn(col::kDayRundown, res::kDayRundownTitle),
      ValueColumn(col::kDayTardiness, res::kDayTardinessTitle),
      kDayStartColumn,
      kDayFinishColumn,
  });
  return columns;
}

// The smaller list kind 4 uses: it has no perfected, overtime, rundown, soft-absence or day-total
// columns.
const std::vector<TKindColumn>& SimpleColumns() {
  static const std::vector<TKindColumn> columns = WithIdentityColumns({
      kTimestampColumn,
      ValueColumn(col::kTardiness, res::kTardinessTitle),
      ValueColumn(col::kMissed, res::kMissedTitle),
      kReasonColumn,
      kLegitimateColumn,
      ValueColumn(col::kMatutinalOvertime, res::kMatutinalOvertimeTitle),
      kDayStartColumn,
      kDayFinishColumn,
  });
  return columns;
}

// REASON takes the colour of the row's reason state.
void ColorReason(const platform::TField& field, TColor& fontColor) {
  // Reads LEGITIMATE from the same row; a table without that field falls back to 0.
  const platform::TField* state = field.DataSet().FindField(std::string(col::kLegitimate));
  switch (state ? state->AsInteger() : 0) {
    case dlNone:
      fontColor = clAqua;
      break;
    case dlNotExcused:
      fontColor = clRed;
      break;
    case dlExcused:
      fontColor = clGreen;
      break;
    case dlNotCounted:
      fontColor = clBlue;
      break;
    // Any other state value leaves the font colour as it was.
    default:
      break;
  }
}

// Kinds 2 and 4 are registered here; each call of a factory makes a new report.
const TReportKindRegistration kAboutEmployee(2, [] {
  return std::unique_ptr<TReport>(new TAboutEmployeeFullReport);
});
const TReportKindRegistration kAboutEmployeeSimple(4, [] {
  return std::unique_ptr<TReport>(new TAboutEmployeeSimpleReport);
});

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 2

std::shared_ptr<client::TQMemTable> TAboutEmployeeFullReport::CreateTable() {
  return CreateMemTable(TableInfos(FullColumns()));
}

TReportColumnVisualInfoList TAboutEmployeeFullReport::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(FullColumns()));
}

void TAboutEmployeeFullReport::GetCellColor(const platform::TField& field, TColor& fontColor,
                                            TColor& /*background*/, bool /*highlight*/) {
  // Fields that CellColorApplies rejects keep their colours.
  if (!CellColorApplies(field)) return;
  // Losses show red, gains green and REASON its state colour; any other column keeps the colour
  // passed in.
  if (IsColumn(field, {col::kDayTardiness, col::kTardiness, col::kDayRundown, col::kRundown,
                       col::kMissed})) {
    fontColor = clRed;
  } else if (IsColumn(field, {col::kPerfected, col::kOvertime, col::kMatutinalOvertime})) {
    fontColor = clGreen;
  } else if (IsColumn(field, {col::kReason})) {
    ColorReason(field, fontColor);
  }
}

std::string TAboutEmployeeFullReport::GetCaption() const {
  return std::string(res::kAboutEmployeeCaption);
}

// The bounds are reset before the base calculation, so a day left without intervals writes minute
// 0 for both. Otherwise they are the start of the first and the end of the last interval, as the
// base left them.
void TAboutEmployeeFullReport::ProcessDay(int32_t positionIndex) {
  DayFirstMinute = 0;
  DayLastMinute = 0;
  TCalculatedFullReport::ProcessDay(positionIndex);
  if (!DayIntervals->Empty()) {
    DayFirstMinute = DayIntervals->Items(0).StartMinute;
    DayLastMinute = DayIntervals->Items(DayIntervals->Count() - 1).EndMinute;
  }
}

void TAboutEmployeeFullReport::EndDay() {
  Table->Append();
  FillIdentityColumns();
  // Dated by the date part of CurrentDate alone.
  ResultField(col::kTimestamp).SetAsDateTime(platform::DateOf(CurrentDate));
  // With overtime inside the worked time, evening overtime up to the threshold is taken out of
  // it: only the overtime that counts stays in.
  const int32_t perfected = IncludeOvertimeInAll && CalcOverTimes
                                ? Day[dvPerfected] - std::min(Day[dvOvertime], OvertimeThreshold)
                                : Day[dvPerfected];
  // With overtime 90, threshold 60 and both flags set, perfected 540 shows 540 - min(90, 60) =
  // 480. With overtime 30 it shows 510.
  SetText(col::kPerfected, MinutesToStr(perfected));
  // Tardiness and overtime go through ThresholdText with their thresholds; the other values are
  // plain minute texts.
  SetText(col::kTardiness, ThresholdText(Day[dvTardiness], TardinessThreshold));
  SetText(col::kOvertime, ThresholdText(Day[dvOvertime], OvertimeThreshold));
  SetText(col::kMatutinalOvertime, MinutesToStr(Day[dvMatutinalOvertime]));
  SetText(col::kRundown, MinutesToStr(Day[dvRundown]));
  SetText(col::kMissed, MinutesToStr(Day[dvMissed]));
  SetText(col::kSoftAbsences, MinutesToStr(Day[dvSoftAbsences]));
  SetText(col::kDayRundown, MinutesToStr(Day[dvDayRundown]));
  SetText(col::kDayTardiness, MinutesToStr(Day[dvDayTardiness]));
  SetText(col::kReason, DayReason);
  // The raw state number, which ColorReason reads back to colour REASON in this row.
  ResultField(col::kLegitimate).SetAsInteger(DayLegitimate);
  SetText(col::kDayStartTime, DayStartText(DayFirstMinute));
  SetText(col::kDayFinishTime, DayFinishText(DayLastMinute));
  Table->Post();
}

// ---------------------------------------------------------------------------------------------
// Kind 4

std::shared_ptr<client::TQMemTable> TAboutEmployeeSimpleReport::CreateTable() {
  return CreateMemTable(TableInfos(SimpleColumns()));
}

TReportColumnVisualInfoList TAboutEmployeeSimpleReport::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(SimpleColumns()));
}

void TAboutEmployeeSimpleReport::GetCellColor(const platform::TField& field, TColor& fontColor,
                                              TColor& /*background*/, bool /*highlight*/) {
  if (!CellColorApplies(field)) return;
  if (IsColumn(field, {col::kTardiness, col::kMissed})) {
    fontColor = clRed;
  } else if (IsColumn(field, {col::kMatutinalOvertime})) {
    fontColor = clGreen;
  } else if (IsColumn(field, {col::kReason})) {
    ColorReason(field, fontColor);
  }
}

std::string TAboutEmployeeSimpleReport::GetCaption() const {
  return std::string(res::kAboutEmployeeSimpleCaption);
}

void TAboutEmployeeSimpleReport::ProcessDay(int32_t positionIndex) {
  // An employee whose group is not loaded has no zones: every pass is one without rights (the
  // positions step has warned about him once).
  const model::TAccessGroup* group = EmployeeGroup();
  const platform::TField& zone = PassEvents->FieldByName(std::string(col::kAccessZoneIndex));
  const platform::TField& time = PassEvents->FieldByName(std::string(col::kTimeVal));
  model::TTimeIntervalList intervals;
  // Stops at the first pass into one of the group's zones, which becomes the day's only interval,
  // with a start and no end. Each earlier pass whose zone is not -1 gets the no-rights warning
  // when warnings are allowed. Passes after it are not read.
  for (DayPasses.First(); !DayPasses.Eof(); DayPasses.Next()) {
    const int32_t z = zone.AsInteger();
    if (z == -1) continue;
    if (group && group->Zones.IndexOfZone(z) != -1) {
      model::TTimeInterval& entry = intervals.Add();
      entry.StartZone = z;
      entry.StartMinute = model::MinutesOfDay(time.AsDateTime());
      break;
    }
    if (MessageAllowed(mkWarning)) {
      DoMessage(mkWarning, Format(res::kPassWithoutRights,
                                        {platform::TimeToStr(time.AsDateTime()), GetZoneName(z)}));
    }
  }
  // The trace gives 0 or 1 interval and, when there is one, the entry's zone and time.
  if (MessageAllowed(mkInformation)) {
    DoMessage(mkInformation, Format(res::kDayIntervalCount, {intervals.Count()}));
    if (!intervals.Empty()) {
      const model::TTimeInterval& entry = intervals.Items(0);
      DoMessage(mkInformation, Format(res::kFirstEntryTrace, {GetZoneName(entry.StartZone),
                                                             MinutesToStr(entry.StartMinute)}));
    }
  }
  // With an entry pass only the first-entry values are calculated; otherwise
  // CalcDayWithoutIntervals handles the day.
  if (!intervals.Empty()) {
    CalcDayWithIntervals(positionIndex, intervals);
  } else {
    CalcDayWithoutIntervals(positionIndex);
  }
}

void TAboutEmployeeSimpleReport::CalcDayWithIntervals(int32_t positionIndex,
                                                      model::TTimeIntervalList& intervals) {
  // Reasons go first; the entry is then read from the first interval as the list stands after
  // them.
  ApplyReasons(positionIndex, intervals);
  // A date without planned minutes has no planned start, as in the full day algorithm.
  const int32_t start = DayPlan().Start;
  if (start == -1) return;
  // With planned start 540 (09:00), an entry at 555 gives tardiness 15 and one at 525 gives
  // morning overtime 15, the latter only with CalcOverTimes. An entry exactly at 540 sets neither.
  const int32_t entry = intervals.Items(0).StartMinute;
  if (entry > start) Day[dvTardiness] = entry - start;
  if (CalcOverTimes && entry < start) Day[dvMatutinalOvertime] = start - entry;
}

// Of the day values, only morning overtime, tardiness and missed are written, and tardiness goes
// through its threshold; the reason text comes from DayReason.
void TAboutEmployeeSimpleReport::EndDay() {
  Table->Append();
  FillIdentityColumns();
  ResultField(col::kTimestamp).SetAsDateTime(platform::DateOf(CurrentDate));
  SetText(col::kMatutinalOvertime, MinutesToStr(Day[dvMatutinalOvertime]));
  SetText(col::kTardiness, ThresholdText(Day[dvTardiness], TardinessThreshold));
  SetText(col::kMissed, MinutesToStr(Day[dvMissed]));
  SetText(col::kReason, DayReason);
  Table->Post();
}

}  // namespace reports
