/*
 * Builds a kind's column list with the five identity columns first, turns that list into table
 * definitions and window looks in the same order, and formats the threshold, day-start and
 * day-finish cells the kinds share.
 */
#include "reports/KindTables.h"

#include "model/DataInterface.h"
#include "platform/TextFormat.h"
#include "reports/DayAlgorithm.h"
#include "reports/Report.h"

namespace reports {

std::vector<TKindColumn> WithIdentityColumns(std::initializer_list<TKindColumn> own) {
  std::vector<TKindColumn> columns;
  columns.reserve(kIdentityColumns.size() + own.size());
  // Each identity column takes its width and font colour from kIdentityLooks at the same index, so
  // the two arrays must stay in step.
  for (size_t i = 0; i < kIdentityColumns.size(); ++i)
    columns.push_back({kIdentityColumns[i], kIdentityLooks[i].Width, kIdentityLooks[i].FontColor});
  columns.insert(columns.end(), own);
  return columns;
}

std::vector<RTableInfo> TableInfos(const std::vector<TKindColumn>& columns) {
  std::vector<RTableInfo> infos;
  infos.reserve(columns.size());
  for (const TKindColumn& c : columns) infos.push_back(c.Info);
  return infos;
}

std::vector<RReportColumnVisualInfo> ColumnLooks(const std::vector<TKindColumn>& columns) {
  std::vector<RReportColumnVisualInfo> looks;
  looks.reserve(columns.size());
  for (const TKindColumn& c : columns)
    looks.push_back({c.Info.Color, c.FontColor, c.Info.FieldName, c.Width});
  return looks;
}

bool IsColumn(const platform::TField& field, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (field.FieldName() == name) return true;
  return false;
}

std::string ThresholdText(int32_t minutes, int32_t threshold) {
  // A threshold of 15 leaves 15 minutes at zero and turns 70 minutes into 55.
  return minutes <= threshold ? model::MinutesToStr(0) : model::MinutesToStr(minutes - threshold);
}

std::string DayStartText(int32_t firstMinute) {
  const std::string time = model::MinutesToStr(firstMinute);
  // Only a minute above 0 prints as a plain time, so 0 gets the no-entry text.
  return firstMinute > 0 ? time : platform::Format(res::kNoEntryText, {time});
}

std::string DayFinishText(int32_t lastMinute) {
  const std::string time = model::MinutesToStr(lastMinute);
  // Only a minute of 1440 or more gets the no-exit text.
  return lastMinute < kMinutesPerDay ? time : platform::Format(res::kNoExitText, {time});
}

}  // namespace reports
