#pragma once
// The full day algorithm under the calculated kinds 0-3, 6 and 7 (kind 4 overrides parts of it):
// the day's passes are paired into presence intervals, the reasons applied, the day limited and
// evaluated into the nine day values. The computations themselves are the plain functions of
// DayAlgorithm.h; this class hands them the day's passes, reasons, schedule and options.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "model/DataInterface.h"
#include "reports/CalculatedReport.h"
#include "reports/DayAlgorithm.h"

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
  // The schedule of CurrentDate for the employee (planned minutes, start and end of the working
  // day), found on first need during a day.
  const TDayPlan* WorkMinutes = nullptr;

  void OpenData() override;
  void CloseData() override;

 protected:
  void ProcessDay(int32_t positionIndex) override;
  void CalcDayWithIntervals(int32_t positionIndex, model::TTimeIntervalList& intervals) override;
  void CalcDayWithoutIntervals(int32_t positionIndex) override;
  void ApplyReasons(int32_t positionIndex, model::TTimeIntervalList& intervals) override;

  // The schedule of the employee's group on CurrentDate.
  const TDayPlan& DayPlan();
  // The options the day algorithm reads; MaximumHoursAllowed comes from Params at each call.
  TDayOptions DayOptions() const;

 private:
  class TDayMessages;
  class TDaySteps;

  // GetZoneName's text for the current employee's group, kept for the run.
  const std::string& ZoneNameOf(int32_t zone);
  // The current employee's reasons in the order they are applied, read from Reasons once per
  // employee.
  const std::vector<TDayReasonRecord>& EmployeeReasonRecords();

  TDateTime planDate_ = 0;  // the day and the employee WorkMinutes was found for
  const model::TEmployee* planOf_ = nullptr;
  // The schedules made during the run, by access group and date: the employees of a group share
  // them. The organisation stays as it is while a report runs.
  std::map<std::pair<const model::TAccessGroup*, TDateTime>, TDayPlan> plans_;
  // The names of zones in the day's messages, by access group and zone, as GetZoneName gives
  // them; each day's traces name zones several times.
  std::map<std::pair<const model::TAccessGroup*, int32_t>, std::string> zoneNames_;
  std::vector<TDayPass> passes_;  // the day's passes, reused from day to day
  // The pass table's zone and time fields, found once for the table.
  const client::TQMemTable* passFieldsOf_ = nullptr;
  const platform::TField* zoneField_ = nullptr;
  const platform::TField* timeField_ = nullptr;
  std::vector<TDayReasonRecord> reasons_;
  const model::TEmployee* reasonsOf_ = nullptr;
};

}  // namespace reports
