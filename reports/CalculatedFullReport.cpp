#include "reports/CalculatedFullReport.h"

namespace reports {

void TCalculatedFullReport::OpenData() {
  TCalculatedReport::OpenData();
  DayIntervals = std::make_unique<model::TTimeIntervalList>();
}

void TCalculatedFullReport::CloseData() {
  TCalculatedReport::CloseData();
  DayIntervals.reset();
  ScheduleBreaks.reset();
  AbsenceGaps.reset();
  WorkMinutes.reset();
}

// The day algorithm (pairing, limits, reasons, evaluation) is not wired in yet: every day is left
// without intervals and with all values 0.
void TCalculatedFullReport::ProcessDay(int32_t /*positionIndex*/) {
  DayIntervals->Clear();
  WorkMinutes.reset();
}

void TCalculatedFullReport::CalcDayWithIntervals(int32_t /*positionIndex*/,
                                                 model::TTimeIntervalList& /*intervals*/) {}

void TCalculatedFullReport::CalcDayWithoutIntervals(int32_t /*positionIndex*/) {}

void TCalculatedFullReport::ApplyReasons(int32_t /*positionIndex*/,
                                         model::TTimeIntervalList& /*intervals*/) {}

}  // namespace reports
