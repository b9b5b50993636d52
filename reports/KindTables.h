#pragma once
// The result tables of the report kinds: their columns and the cell texts several kinds share.
// Each column is described once, with its field, title, alignment, background and width; a kind
// lists its columns and builds from the list both its table and the looks it hands the window.
// Columns of the same name look the same in every kind.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataSet.h"
#include "platform/Field.h"
#include "reports/ReportColumns.h"
#include "reports/ReportContract.h"
#include "resources/ReportStrings.h"

namespace reports {

struct TKindColumn {
  RTableInfo Info;
  int32_t Width = 0;           // pixels
  TColor FontColor = clBlack;  // every kind draws its text black
};

// A time or text value column of the calculated kinds: ten characters, centred, on the value
// background, 100 pixels wide.
constexpr TKindColumn ValueColumn(std::string_view name, std::string_view title) {
  return {{10, platform::ftString, name, clInfoBk, platform::taCenter, true, title}, 100};
}

// The columns the day rows share.
inline constexpr TKindColumn kTimestampColumn = {
    {0, platform::ftDateTime, col::kTimestamp, clInfoBk, platform::taLeftJustify, true,
     res::kDateTitle},
    60};
inline constexpr TKindColumn kReasonColumn = {{100, platform::ftString, col::kReason, clInfoBk,
                                               platform::taLeftJustify, true, res::kReasonTitle},
                                              120};
inline constexpr TKindColumn kLegitimateColumn = {
    {0, platform::ftInteger, col::kLegitimate, clInfoBk, platform::taCenter, false,
     res::kLegitimateTitle},
    5};
inline constexpr TKindColumn kDayStartColumn = {
    {18, platform::ftString, col::kDayStartTime, clInfoBk, platform::taCenter, true,
     res::kDayStartTitle},
    100};
inline constexpr TKindColumn kDayFinishColumn = {
    {18, platform::ftString, col::kDayFinishTime, clInfoBk, platform::taCenter, true,
     res::kDayFinishTitle},
    100};

// A kind's columns: the identity columns that begin every calculated kind's table, then its own.
std::vector<TKindColumn> WithIdentityColumns(std::initializer_list<TKindColumn> own);

std::vector<RTableInfo> TableInfos(const std::vector<TKindColumn>& columns);
std::vector<RReportColumnVisualInfo> ColumnLooks(const std::vector<TKindColumn>& columns);

// Whether the field is one of the named columns.
bool IsColumn(const platform::TField& field, std::initializer_list<std::string_view> names);

// The threshold rule of the TARDINESS and OVERTIME cells: "0:00" up to the threshold, above it
// the part beyond the threshold.
std::string ThresholdText(int32_t minutes, int32_t threshold);
// The first minute of a day's presence; none, or presence since midnight, reads "Нет входа".
std::string DayStartText(int32_t firstMinute);
// The last minute of a day's presence; presence until midnight reads "Нет выхода".
std::string DayFinishText(int32_t lastMinute);

}  // namespace reports
