/*
 * The two summary kinds share one pattern: each builds its table and column looks from a single
 * column list and writes one row per employee in EndEmployee from the period's Totals. Neither
 * writes anything per day. Kind 1 writes a row only for employees that IsViolator accepts. Each
 * kind registers a factory under its number, and those are the numbers kReportTypes gives
 * "Отработанное время" and "Список нарушителей".
 */
#include "reports/SummaryReports.h"

#include "model/DataInterface.h"
#include "reports/KindTables.h"
#include "reports/ReportColumns.h"
#include "resources/ReportStrings.h"

namespace reports {

namespace {

using model::MinutesToStr;

// Built once on first call, then shared by CreateTable and CreateColumnVisualInfo, so the table's
// columns and their looks keep the same order: identity columns first, then these values.
const std::vector<TKindColumn>& PerfectedTimeColumns() {
  static const std::vector<TKindColumn> columns = WithIdentityColumns({
      ValueColumn(col::kPerfected, res::kPerfectedTitle),
      ValueColumn(col::kTardiness, res::kTardinessTitle),
      ValueColumn(col::kOvertime, res::kOvertimeTitle),
      ValueColumn(col::kRundown, res::kRundownTitle),
      ValueColumn(col::kMissed, res::kMissedTitle),
      ValueColumn(col::kSoftAbsences, res::kSoftAbsencesTotalTitle),
      ValueColumn(col::kMatutinalOvertime, res::kMatutinalOvertimeTitle),
      ValueColumn(col::kDayRundown, res::kDayRundownTitle),
      ValueColumn(col::kDayTardiness, res::kDayTardinessTitle),
  });
  return columns;
}

// Only the three columns that IsViolator tests, after the identity columns.
const std::vector<TKindColumn>& ViolatorColumns() {
  static const std::vector<TKindColumn> columns = WithIdentityColumns({
      ValueColumn(col::kTardiness, res::kTardinessTitle),
      ValueColumn(col::kRundown, res::kRundownTitle),
      ValueColumn(col::kMissed, res::kMissedTitle),
  });
  return columns;
}

// Each registration runs at static initialization and ties the kind number to a factory that makes
// a fresh report object per call.
const TReportKindRegistration kPerfectedTime(0, [] {
  return std::unique_ptr<TReport>(new TPerfectedTimeFullReport);
});
const TReportKindRegistration kViolators(1, [] {
  return std::unique_ptr<TReport>(new TListOfViolatorsFullReport);
});

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 0

std::shared_ptr<client::TQMemTable> TPerfectedTimeFullReport::CreateTable() {
  return CreateMemTable(TableInfos(PerfectedTimeColumns()));
}

TReportColumnVisualInfoList TPerfectedTimeFullReport::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(PerfectedTimeColumns()));
}

void TPerfectedTimeFullReport::GetCellColor(const platform::TField& field, TColor& fontColor,
                                            TColor& /*background*/, bool /*highlight*/) {
  // Identity columns keep their default font; after them, lateness, absence and early-leaving
  // columns turn red and worked time and overtime green, and any other column is left as it is.
  if (!CellColorApplies(field)) return;
  if (IsColumn(field, {col::kDayTardiness, col::kTardiness, col::kSoftAbsences, col::kMissed,
                       col::kDayRundown, col::kRundown})) {
    fontColor = clRed;
  } else if (IsColumn(field, {col::kPerfected, col::kOvertime, col::kMatutinalOvertime})) {
    fontColor = clGreen;
  }
}

std::string TPerfectedTimeFullReport::GetCaption() const {
  return std::string(res::kPerfectedTimeCaption);
}

void TPerfectedTimeFullReport::EndEmployee() {
  Table->Append();
  FillIdentityColumns();
  SetText(col::kPerfected, MinutesToStr(Totals[dvPerfected]));
  // Only tardiness and overtime are written through ThresholdText with their thresholds; every
  // other total is written as plain minutes.
  SetText(col::kTardiness, ThresholdText(Totals[dvTardiness], TardinessThreshold));
  SetText(col::kOvertime, ThresholdText(Totals[dvOvertime], OvertimeThreshold));
  SetText(col::kMatutinalOvertime, MinutesToStr(Totals[dvMatutinalOvertime]));
  SetText(col::kRundown, MinutesToStr(Totals[dvRundown]));
  SetText(col::kMissed, MinutesToStr(Totals[dvMissed]));
  SetText(col::kSoftAbsences, MinutesToStr(Totals[dvSoftAbsences]));
  SetText(col::kDayRundown, MinutesToStr(Totals[dvDayRundown]));
  SetText(col::kDayTardiness, MinutesToStr(Totals[dvDayTardiness]));
  Table->Post();
}

// ---------------------------------------------------------------------------------------------
// Kind 1

std::shared_ptr<client::TQMemTable> TListOfViolatorsFullReport::CreateTable() {
  return CreateMemTable(TableInfos(ViolatorColumns()));
}

TReportColumnVisualInfoList TListOfViolatorsFullReport::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(ViolatorColumns()));
}

void TListOfViolatorsFullReport::GetCellColor(const platform::TField& field, TColor& fontColor,
                                              TColor& /*background*/, bool /*highlight*/) {
  if (CellColorApplies(field)) fontColor = clRed;
}

std::string TListOfViolatorsFullReport::GetCaption() const {
  return std::string(res::kViolatorsCaption);
}

bool TListOfViolatorsFullReport::IsViolator() const {
  // Lateness must exceed the threshold, while any minute of early leaving or absence counts. With
  // TardinessThreshold 10, rundown 0 and missed 0, tardiness 10 is not listed but 11 is.
  return Totals[dvTardiness] > TardinessThreshold || Totals[dvRundown] > 0 || Totals[dvMissed] > 0;
}

void TListOfViolatorsFullReport::EndEmployee() {
  // The test uses the whole period's totals, so an employee gets one row or none.
  if (!IsViolator()) return;
  Table->Append();
  FillIdentityColumns();
  SetText(col::kTardiness, ThresholdText(Totals[dvTardiness], TardinessThreshold));
  SetText(col::kMissed, MinutesToStr(Totals[dvMissed]));
  SetText(col::kRundown, MinutesToStr(Totals[dvRundown]));
  Table->Post();
}

}  // namespace reports
