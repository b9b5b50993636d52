#pragma once
// The full day algorithm under the calculated kinds 0-3, 6 and 7 (kind 4 overrides parts of it):
// the day's passes are paired into presence intervals, the reasons applied, the day limited and
// evaluated into the nine day values.
#include <memory>
#include <optional>

#include "model/DataInterface.h"
#include "reports/CalculatedReport.h"

namespace reports {

class TCalculatedFullReport : public TCalculatedReport {
 public:
  // The presence intervals of the current day in time order: made by OpenData, cleared at the
  // start of every day, freed by CloseData.
  std::unique_ptr<model::TTimeIntervalList> DayIntervals;
  // The planned breaks of the current day.
  std::unique_ptr<model::TTimeIntervalList> ScheduleBreaks;
  // The absence gaps of the working day, from the reasons step to the absence count.
  std::unique_ptr<model::TTimeIntervalList> AbsenceGaps;
  // The planned minutes of CurrentDate, made on first need during a day.
  std::optional<model::TWorkMinutes> WorkMinutes;

  void OpenData() override;
  void CloseData() override;

 protected:
  void ProcessDay(int32_t positionIndex) override;
  void CalcDayWithIntervals(int32_t positionIndex, model::TTimeIntervalList& intervals) override;
  void CalcDayWithoutIntervals(int32_t positionIndex) override;
  void ApplyReasons(int32_t positionIndex, model::TTimeIntervalList& intervals) override;
};

}  // namespace reports
