#pragma once
// The detailed report: the pass events of the selected employees day by day, every pass of the
// day or only its first entry and last exit. It calculates nothing: no positions, no reasons, no
// thresholds.
#include <memory>
#include <string>

#include "reports/Report.h"

namespace reports {

class TDetayledReport : public TReport {
 public:
  // List every pass of the day, not only the first entry and the last exit.
  bool FullDetail = false;

  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  // Colours nothing.
  static void GetCellColor(const platform::TField& field, TColor& fontColor, TColor& background,
                           bool highlight);
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  std::string GetCaption() const override;
  // The rows of Employee, day by day.
  void ProcessEmployee() override;

  // The direction text of a pass mode.
  static std::string_view DirectionText(int32_t mode);
};

}  // namespace reports
