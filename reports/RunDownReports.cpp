/*
 * Defines report kinds 6 and 7 on top of TAboutEmployeeFullReport and registers each by number
 * with a factory that makes a fresh object. Each kind keeps one static column list, and both its
 * result table and its column looks are derived from it, so the two always match column for
 * column. Both kinds add rows only from EndDay, using the day values the base class keeps. Kind 6
 * writes a row for each day with tardiness or run-down. Kind 7 accepts only one-day periods and
 * writes a row when presence runs up to midnight.
 */
#include "reports/RunDownReports.h"

#include <algorithm>

#include "model/DataInterface.h"
#include "reports/KindTables.h"
#include "reports/ReportColumns.h"
#include "resources/ReportStrings.h"

namespace reports {

namespace {

const std::vector<TKindColumn>& RunDownColumns() {
  // Built once on first use; identity columns come first, then these columns in the order given.
  static const std::vector<TKindColumn> columns = WithIdentityColumns({
      kTimestampColumn,
      ValueColumn(col::kTardiness, res::kTardinessTitle),
      ValueColumn(col::kRundown, res::kRundownTitle),
      kReasonColumn,
      kLegitimateColumn,
      kDayStartColumn,
      kDayFinishColumn,
  });
  return columns;
}

const std::vector<TKindColumn>& RemainedColumns() {
  static const std::vector<TKindColumn> columns =
      WithIdentityColumns({kTimestampColumn, kDayStartColumn});
  return columns;
}

// Registered while statics are initialised, so the kind number can produce a report before any
// report code is called.
const TReportKindRegistration kRunDown(6, [] {
  return std::unique_ptr<TReport>(new TRunDownAndTardinessEmployees);
});
const TReportKindRegistration kRemained(7, [] {
  return std::unique_ptr<TReport>(new TRemainedOnWork);
});

}  // namespace

// ---------------------------------------------------------------------------------------------
// Kind 6

std::shared_ptr<client::TQMemTable> TRunDownAndTardinessEmployees::CreateTable() {
  return CreateMemTable(TableInfos(RunDownColumns()));
}

TReportColumnVisualInfoList TRunDownAndTardinessEmployees::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(RunDownColumns()));
}

std::string TRunDownAndTardinessEmployees::GetCaption() const {
  return std::string(res::kRunDownCaption);
}

bool TRunDownAndTardinessEmployees::CheckParams(std::string& err) {
  // Set before delegating, so the flag is already in place when the base check runs.
  CalcTardiness = true;
  return TAboutEmployeeFullReport::CheckParams(err);
}

void TRunDownAndTardinessEmployees::FillHiddenColumns() {
  TAboutEmployeeFullReport::FillHiddenColumns();
  // The base list may hide these two value columns; removing them from it keeps them visible for
  // this kind.
  std::erase_if(HiddenColumns, [](const std::string& name) {
    return name == col::kTardiness || name == col::kRundown;
  });
}

void TRunDownAndTardinessEmployees::EndDay() {
  // A day gets a row when either value is non-zero: tardiness 0 with run-down 15 still writes a
  // row.
  if (Day[dvTardiness] == 0 && Day[dvRundown] == 0) return;
  Table->Append();
  FillIdentityColumns();
  ResultField(col::kTimestamp).SetAsDateTime(platform::DateOf(CurrentDate));
  SetText(col::kTardiness, ThresholdText(Day[dvTardiness], TardinessThreshold));
  SetText(col::kRundown, model::MinutesToStr(Day[dvRundown]));
  SetText(col::kReason, DayReason);
  ResultField(col::kLegitimate).SetAsInteger(DayLegitimate);
  SetText(col::kDayStartTime, DayStartText(DayFirstMinute));
  SetText(col::kDayFinishTime, DayFinishText(DayLastMinute));
  Table->Post();
}

// ---------------------------------------------------------------------------------------------
// Kind 7

std::shared_ptr<client::TQMemTable> TRemainedOnWork::CreateTable() {
  return CreateMemTable(TableInfos(RemainedColumns()));
}

TReportColumnVisualInfoList TRemainedOnWork::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(RemainedColumns()));
}

std::string TRemainedOnWork::GetCaption() const { return std::string(res::kRemainedCaption); }

bool TRemainedOnWork::CheckParams(std::string& err) {
  // Compares whole dates only, so a period from 00:00:01 to 23:59:59 of the same day passes.
  if (platform::DateOf(DateFrom) != platform::DateOf(DateTo)) {
    err += res::kOneDayOnlyError;
    return false;
  }
  return TAboutEmployeeFullReport::CheckParams(err);
}

void TRemainedOnWork::EndDay() {
  if (DayFirstMinute == 0 && DayLastMinute == 0) return;  // no presence that day
  if (DayLastMinute != kMinutesPerDay) return;            // left before midnight
  Table->Append();
  FillIdentityColumns();
  ResultField(col::kTimestamp).SetAsDateTime(platform::DateOf(CurrentDate));
  SetText(col::kDayStartTime, DayStartText(DayFirstMinute));
  Table->Post();
}

}  // namespace reports
