#pragma once
// The day reports about employees: one row per employee and day. Kind 2 shows every day value of
// the full day algorithm with the day's reason and the first and last minute of presence; kind 4
// replaces the day algorithm by a simple one in which only the first entry of the day counts.
// Kind 2 is also the base of the run-down and remained-at-work lists.
#include <cstdint>
#include <memory>
#include <string>

#include "reports/CalculatedFullReport.h"

namespace reports {

class TAboutEmployeeFullReport : public TCalculatedFullReport {
 public:
  // Start of the first and end of the last presence interval of the current day (1440: still
  // inside at midnight); both 0 on a day without intervals.
  int32_t DayFirstMinute = 0;
  int32_t DayLastMinute = 0;

  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  static void GetCellColor(const platform::TField& field, TColor& fontColor, TColor& background,
                           bool highlight);
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  std::string GetCaption() const override;

 protected:
  // The full day, then the first and last minute of its presence.
  void ProcessDay(int32_t positionIndex) override;
  void BeginEmployee() override {}
  void EndDay() override;
  void EndEmployee() override {}
};

class TAboutEmployeeSimpleReport : public TAboutEmployeeFullReport {
 public:
  std::shared_ptr<client::TQMemTable> CreateTable() override;
  TReportColumnVisualInfoList CreateColumnVisualInfo() override;
  static void GetCellColor(const platform::TField& field, TColor& fontColor, TColor& background,
                           bool highlight);
  TGetCellColor CellColorHandler() const override { return &GetCellColor; }
  std::string GetCaption() const override;

 protected:
  // The first entry of the day into one of the employee's zones is the day's only interval. The
  // employee's position and continuous presence stay as they were; reasons are not applied.
  void ProcessDay(int32_t positionIndex) override;
  // Late arrival and morning overtime from the first entry.
  void CalcDayWithIntervals(int32_t positionIndex, model::TTimeIntervalList& intervals) override;
  void ApplyReasons(int32_t /*positionIndex*/, model::TTimeIntervalList& /*intervals*/) override {}
  // Its day loop never moves the position, so the one found before the period stands for every
  // day: nothing of the full algorithm's days before is carried in.
  void InsideAtStart(const model::TEmployee& /*employee*/, model::TEmployeePosition& /*position*/,
                     std::span<const TDayPass> /*passes*/) override {}
  void EndDay() override;
};

}  // namespace reports
