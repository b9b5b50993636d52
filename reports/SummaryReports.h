#pragma once
// The summary kinds: one row per employee from the totals of the period. Kind 0 gives every
// selected employee his worked time, lateness, overtime, early leaving and absence; kind 1 lists
// only those who broke the working-time rules.
#include <memory>
#include <string>

#include "reports/CalculatedFullReport.h"

namespace reports {

class TPerfectedTimeFullReport : public TCalculatedFullReport {
 public:
  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  static void GetCellColor(const platform::TField& field, TColor& fontColor, TColor& background,
                           bool highlight);
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  std::string GetCaption() const override;

 protected:
  void BeginEmployee() override {}
  void EndDay() override {}
  // Writes the employee's row from Totals (also after a stop).
  void EndEmployee() override;
};

class TListOfViolatorsFullReport : public TCalculatedFullReport {
 public:
  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  static void GetCellColor(const platform::TField& field, TColor& fontColor, TColor& background,
                           bool highlight);
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  std::string GetCaption() const override;

  // Late beyond the threshold, or any early leaving or absence in the period.
  bool IsViolator() const;

 protected:
  void BeginEmployee() override {}
  void EndDay() override {}
  // Writes the employee's row when he is a violator.
  void EndEmployee() override;
};

}  // namespace reports
