#pragma once
// The standard-form time sheet: one row per employee with the worked time of every day of the
// period in a column of its own and their sum. It is usually made for one whole calendar month and
// asks before a run over any other period when the warning is on.
#include <memory>
#include <string>
#include <vector>

#include "reports/CalculatedFullReport.h"

namespace reports {

class TStandardFormFullReportReport : public TCalculatedFullReport {
 public:
  // Ask before a run whose period is not one whole calendar month.
  bool Form12Warning = false;

  // The identity columns, DAY1..DAYN (one per day of the period) and SUM.
  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  static void GetCellColor(const platform::TField& field, TColor& fontColor, TColor& background,
                           bool highlight);
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  std::string GetCaption() const override;
  // The calculated reports' check, then the question about the period; declining it stops the run
  // without a box.
  bool CheckParams(std::string& err) override;

  // Whether the period is one whole calendar month.
  bool IsWholeMonth() const;
  // The number of days of the period.
  int DayCount() const;

 // The day loop; an error inside it still stores the days of the employee written so far.
  void ProcessEmployee() override;

 protected:
  void BeginEmployee() override;
  void EndDay() override;
  void EndEmployee() override;

 private:
  // The day columns of Table in day order, found once per table.
  void FindDayFields();

  const client::TQMemTable* dayFieldsOf_ = nullptr;
  std::vector<platform::TField*> dayFields_;
};

}  // namespace reports
