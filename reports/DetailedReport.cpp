/*
 * Builds the detailed report, one result row per listed pass. For each date from DateFrom to
 * DateTo it selects the employee's passes of that date. It either writes every pass with its
 * direction and sign or, in the summary mode, only the day's first entry and its last exit. One
 * column list drives both the result table and its visual info, so a column added there appears in
 * both. The pass values are read by name from PassEvents while DayPasses is walked.
 */
#include "reports/DetailedReport.h"

#include <optional>
#include <vector>

#include "reports/KindTables.h"
#include "reports/ReportColumns.h"
#include "resources/ReportStrings.h"

namespace reports {

namespace {

using platform::taCenter;
using platform::taLeftJustify;

// The identity columns of this kind are its own: its tab number title differs.
const std::vector<TKindColumn> kDetailedColumns = {
    {{0, platform::ftInteger, col::kId, clMoneyGreen, taCenter, false, res::kIdTitle}, 5},
    {{75, platform::ftString, col::kEmployee, clMoneyGreen, taLeftJustify, true,
      res::kEmployeeTitle},
     100},
    {{10, platform::ftString, col::kTimeNumber, clMoneyGreen, taCenter, true,
      res::kDetailedTimeNumberTitle},
     50},
    {{25, platform::ftString, col::kDepartment, clMoneyGreen, taLeftJustify, true,
      res::kDepartmentTitle},
     90},
    {{25, platform::ftString, col::kFirm, clMoneyGreen, taLeftJustify, true, res::kFirmTitle}, 90},
    {{0, platform::ftDate, col::kData, clInfoBk, taCenter, true, res::kDateTitle}, 110},
    {{0, platform::ftTime, col::kTimestamp, clInfoBk, taCenter, true, res::kTimeTitle}, 110},
    {{80, platform::ftString, col::kDirection, clInfoBk, taLeftJustify, true, res::kDirectionTitle},
     90},
    {{25, platform::ftString, col::kDoor, clInfoBk, taLeftJustify, true, res::kDoorTitle}, 90},
    {{90, platform::ftString, col::kRemark, clInfoBk, taLeftJustify, true, res::kRemarkTitle}, 90},
    {{0, platform::ftInteger, col::kSign, clInfoBk, taCenter, true, res::kSignTitle}, 60},
};

// What a row takes from a pass.
struct TPassRow {
  platform::TDateTime Date = 0;
  // Only the time-of-day part of the pass's time value, so date and time land in separate columns.
  platform::TDateTime Time = 0;
  std::string Door;
  std::string Remark;
  // The raw pass mode: the summary mode keeps 1 as entry and 2 as exit, and DirectionText names 0,
  // 1, 2 and anything else.
  int32_t Mode = 0;
  std::optional<int32_t> Sign;  // none for a pass without one
};

// Registers this report as kind 5; each call of the factory makes a new report.
const TReportKindRegistration kDetailed(5, [] {
  return std::unique_ptr<TReport>(new TDetayledReport);
});

}  // namespace

std::shared_ptr<client::TQMemTable> TDetayledReport::CreateTable() {
  return CreateMemTable(TableInfos(kDetailedColumns));
}

TReportColumnVisualInfoList TDetayledReport::CreateColumnVisualInfo() {
  return CreateVisualInfoList(ColumnLooks(kDetailedColumns));
}

// Leaves both colours as they were passed in, for every field.
void TDetayledReport::GetCellColor(const platform::TField& /*field*/, TColor& /*fontColor*/,
                                   TColor& /*background*/, bool /*highlight*/) {}

std::string TDetayledReport::GetCaption() const { return std::string(res::kDetailedCaption); }

// Any mode outside 0 to 2 gets the unknown text rather than failing.
std::string_view TDetayledReport::DirectionText(int32_t mode) {
  switch (mode) {
    case 0:
      return res::kDirectionPass;
    case 1:
      return res::kDirectionEntry;
    case 2:
      return res::kDirectionExit;
    default:
      return res::kDirectionUnknown;
  }
}

void TDetayledReport::ProcessEmployee() {
  const platform::TField& date = PassEvents->FieldByName(std::string(col::kData));
  const platform::TField& time = PassEvents->FieldByName(std::string(col::kTimeVal));
  const platform::TField& mode = PassEvents->FieldByName(std::string(col::kMode));
  const platform::TField& door = PassEvents->FieldByName(std::string(col::kName));
  const platform::TField& remark = PassEvents->FieldByName(std::string(col::kRemark));
  const platform::TField& sign = PassEvents->FieldByName(std::string(col::kSign));
  // Reads the pass the cursor stands on now, so it must run before DayPasses.Next moves on; a null
  // sign becomes an empty optional.
  const auto current = [&] {
    return TPassRow{date.AsDateTime(),
                    platform::TimeOf(time.AsDateTime()),
                    door.AsString(),
                    remark.AsString(),
                    mode.AsInteger(),
                    sign.IsNull() ? std::nullopt : std::optional<int32_t>(sign.AsInteger())};
  };
  // A row with the employee part and the pass part; the sign only where every pass is listed.
  const auto append = [&](const TPassRow& pass, std::string_view direction, bool withSign) {
    // Identity columns first, then the pass values, all between Append and Post; a pass without a
    // sign leaves that field unset.
    Table->Append();
    FillIdentityColumns();
    ResultField(col::kData).SetAsDateTime(pass.Date);
    ResultField(col::kTimestamp).SetAsDateTime(pass.Time);
    SetText(col::kDirection, direction);
    SetText(col::kDoor, pass.Door);
    SetText(col::kRemark, pass.Remark);
    if (withSign && pass.Sign) ResultField(col::kSign).SetAsInteger(*pass.Sign);
    Table->Post();
  };

  // A do-while, so the first date is processed even when DateFrom lies after DateTo.
  CurrentDate = DateFrom;
  do {
    // Checked once per date: a stop during the pass loop ends that loop, but the held exit is
    // still written and the date advanced before this check breaks out.
    if (Terminated) break;
    SelectDayPasses(Employee->ID, CurrentDate);
    // Per-day state. Only the first entry of each date is written, and every later exit overwrites
    // lastExit: exits at 17:00 and 18:30 leave 18:30.
    bool entered = false;
    std::optional<TPassRow> lastExit;
    for (DayPasses.First(); !DayPasses.Eof() && !Terminated; DayPasses.Next()) {
      if (FullDetail) {
        const TPassRow pass = current();
        append(pass, DirectionText(pass.Mode), true);
      } else if (mode.AsInteger() == 1 && !entered) {
        // Later entries of the same date fall through the exit test and are dropped, as are passes
        // of mode 0.
        entered = true;
        append(current(), res::kDirectionEntry, false);
      } else if (mode.AsInteger() == 2) {
        lastExit = current();
      }
    }
    // The last exit follows the first entry even when it came before it.
    if (!FullDetail && lastExit) append(*lastExit, res::kDirectionExit, false);
    // TDateTime counts in days, so adding 1.0 moves to the next date; the progress bar, when
    // present, steps once per date.
    CurrentDate += 1.0;
    if (model::IProgressBar* bar = ProgressBar()) bar->StepIt();
  } while (CurrentDate <= DateTo);
}

}  // namespace reports
