/*
 * Sets a report's period, then copies the program parameters and panel numbers the report's class
 * takes. The class is found by dynamic casts.
 */
#include "reports/LaunchSettings.h"

#include "model/uparams.h"
#include "reports/CalculatedReport.h"
#include "reports/DetailedReport.h"
#include "reports/Report.h"
#include "reports/StandardFormReport.h"

namespace reports {

void SetReportFromParams(TReport& report, const model::TProgramParamsUrv& params,
                         const TPanelNumbers& panel, platform::TDateTime firstDay,
                         platform::TDateTime lastDay) {
  report.SetPeriod(firstDay, lastDay);
  // A detailed list takes its one option and returns before any calculated setting.
  if (auto* detailed = dynamic_cast<TDetayledReport*>(&report)) {
    detailed->FullDetail = params.GetFullDetayledReport();
    return;
  }
  auto* calculated = dynamic_cast<TCalculatedReport*>(&report);
  // A report that is neither detailed nor calculated gets only the period.
  if (!calculated) return;
  calculated->OvertimeThreshold = panel.OvertimeThreshold;
  calculated->TardinessThreshold = panel.TardinessThreshold;
  calculated->SmokeTime = panel.SmokeTime;
  calculated->MessagesLevel = params.GetMessagesLevel();
  calculated->AllowFreeWorkPlan = params.GetAllowFreeWorkPlan();
  // The settings' numbers as they are stored, named or not.
  calculated->OverDayForbidMode = static_cast<TOverDayForbidMode>(params.GetAllowOverDayForbid());
  calculated->CalcOverTimes = params.GetCalcOverTimes();
  calculated->CalcTardiness = params.GetCalcTardiness();
  calculated->SoftAbsencesMethod = static_cast<TSoftAbsencesMethod>(params.GetSoftAbsencesMethod());
  calculated->AbsenesCalcMethod = params.GetAbsenesCalcMethod();
  calculated->IncludeOvertimeInAll = params.GetIncludeOvertimeInAll();
  calculated->NotDinnerAsUptime = params.GetNotDinnerAsUptime();
  // The time sheet is reached through the calculated pointer, so it gets every calculated setting
  // as well.
  if (auto* sheet = dynamic_cast<TStandardFormFullReportReport*>(calculated))
    sheet->Form12Warning = params.GetForm12ReportWarning();
}

}  // namespace reports
