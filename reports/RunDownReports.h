#pragma once
// Two filtered day reports on the full day algorithm of the report about an employee: kind 6 lists
// the employee-days with a late arrival or an early leaving, kind 7 the employees still on site at
// the end of one day.
#include <memory>
#include <string>

#include "reports/EmployeeDayReports.h"

namespace reports {

class TRunDownAndTardinessEmployees : public TAboutEmployeeFullReport {
 public:
  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  std::string GetCaption() const override;
  // Lateness is always calculated here, whatever the launcher set.
  bool CheckParams(std::string& err) override;
  // TARDINESS and RUNDOWN always stay visible.
  void FillHiddenColumns() override;

 protected:
  // A row for a day with any late arrival or early leaving, within the threshold too.
  void EndDay() override;
};

class TRemainedOnWork : public TAboutEmployeeFullReport {
 public:
  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  std::string GetCaption() const override;
  // The list is made for one calendar day only.
  bool CheckParams(std::string& err) override;

 protected:
  // A row when the day's last presence interval runs to midnight.
  void EndDay() override;
};

}  // namespace reports
