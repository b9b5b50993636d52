#pragma once
// How a report is launched: the period of whole calendar days and, by the report's kind, the
// program parameters and the parameter panel's numbers it takes. The desktop's run button and
// wt-report launch every report this way.
#include <cstdint>

#include "platform/DateTime.h"

namespace model {
class TProgramParamsUrv;
}

namespace reports {

class TReport;

// The panel's thresholds and smoke-break time are minutes of a day.
inline constexpr int32_t kPanelMinutesMax = 1439;

// The parameter panel's numbers a calculated report takes.
struct TPanelNumbers {
  int32_t OvertimeThreshold = 0;
  int32_t TardinessThreshold = 0;
  int32_t SmokeTime = 0;
};

// A report period of whole calendar days runs from 00:00:01.001 of the first day to 23:59:59.059
// of the last (59 milliseconds, as the program has always written it).
inline platform::TDateTime PeriodDateFrom(platform::TDateTime firstDay) {
  return firstDay + platform::EncodeTime(0, 0, 1, 1);
}
inline platform::TDateTime PeriodDateTo(platform::TDateTime lastDay) {
  return lastDay + platform::EncodeTime(23, 59, 59, 59);
}

// The period of the days from firstDay to lastDay (TReport::SetPeriod). The detailed list then
// takes only its option and keeps its own message level; the calculated kinds take the panel's
// numbers and the calculation options, the time sheet its warning as well.
void SetReportFromParams(TReport& report, const model::TProgramParamsUrv& params,
                         const TPanelNumbers& panel, platform::TDateTime firstDay,
                         platform::TDateTime lastDay);

}  // namespace reports
