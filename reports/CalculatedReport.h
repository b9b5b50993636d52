#pragma once
// The calculated reports: for every selected employee and every day of the period the day's passes
// become nine minute values, which the kinds write into their result rows.
//
// TCalculatedReportWithPositions finds where each employee was when the period began (inside which
// zone, or outside); the day algorithm starts every day from that position and leaves the next
// day's in it, so presence over midnight carries over. TCalculatedReport holds the options and
// thresholds, the day values and their totals, the reasons of the period and the day loop. The
// kinds write their rows in the hooks BeginEmployee, EndDay and EndEmployee.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "client/UQTable.h"
#include "model/DataInterface.h"
#include "reports/DayAlgorithm.h"
#include "reports/Report.h"
#include "reports/RowIndex.h"

namespace reports {

class TCalculatedReportWithPositions : public TReport {
 public:
  // One position per selected employee, in selection order: made by OpenData, freed by CloseData.
  // A position's Zone is where the employee is at minute 0 of the day about to be processed:
  // above 0 inside that zone, 0 or -1 outside.
  std::unique_ptr<model::TEmployeePositionList> Positions;
  int32_t PositionIndex = -1;  // of the employee being processed

  // The display name of a zone of the current employee's access group.
  std::string GetZoneName(int32_t zone) const;
  // The statement of the positions query.
  std::string BuildPositionsSQL() const;

  void OpenData() override;
  void CloseData() override;
  bool CheckParams(std::string& err) override;

 protected:
  // The kinds write their rows here: before the first day of an employee, after each day, and
  // after the last day (also after a stop).
  virtual void BeginEmployee() = 0;
  virtual void EndDay() = 0;
  virtual void EndEmployee() = 0;

  // The positions step found the employee inside when the period starts (the position's Zone
  // above 0); passes are his passes before the period, in time order. A kind settles here what
  // its day loop would have carried into the period from the day before.
  virtual void InsideAtStart(const model::TEmployee& /*employee*/,
                             model::TEmployeePosition& /*position*/,
                             std::span<const TDayPass> /*passes*/) {}

  // The current employee's access group; null when it is not among the loaded groups.
  const model::TAccessGroup* EmployeeGroup() const;
  // The loaded time windows (the schedules of the groups' zones).
  const model::TTimeWindows& TimeWindows() const;

 private:
  // Finds each selected employee's position from the last pass before the period.
  void LoadPositions();

  // The group EmployeeGroup found last, and for whom: the day algorithm asks for it many times
  // a day, and the employee's own look-up hands out a shared pointer each time.
  mutable const model::TEmployee* groupOf_ = nullptr;
  mutable const model::TAccessGroup* group_ = nullptr;
};

class TCalculatedReport : public TCalculatedReportWithPositions {
 public:
  // --- options and thresholds, set by the launcher
  int32_t OvertimeThreshold = -1;   // minutes; the rows show overtime above it, minus it
  int32_t TardinessThreshold = -1;  // minutes; likewise
  bool AllowFreeWorkPlan = false;   // apply the free-work-plan rule of the day loop
  TOverDayForbidMode OverDayForbidMode = odIgnore;  // employees who may not stay over midnight
  bool CalcOverTimes = false;       // hides columns; read by the row writers only
  bool CalcTardiness = false;       // compute DAYTARDINESS and DAYRUNDOWN; hides columns
  TSoftAbsencesMethod SoftAbsencesMethod = saNotGiven;
  int32_t SmokeTime = 0;  // minutes: the longest gap merged by saSmokeBreak

  // --- the values of the current day and their sums over the period for the current employee
  TDayValues Totals{};
  TDayValues Day{};
  int32_t ContinuousMinutes = 0;  // uninterrupted presence, carried across the employee's days
  std::string DayReason;          // texts of the day's legitimate reasons, joined
  uint8_t DayLegitimate = 0;      // reason state of the day: 0, 1, 3 or 4

  int32_t AbsenesCalcMethod = 1;     // how a several-day reason counts on a day with passes
  bool IncludeOvertimeInAll = true;  // overtime stays inside worked time
  bool NotDinnerAsUptime = false;    // cut planned schedule breaks out of presence

  // The legitimate reasons of the period: made by OpenData, freed by CloseData.
  std::unique_ptr<client::TQTable> Reasons;

  // The statement of the reasons query.
  std::string BuildReasonsSQL() const;

  // The reasons of an employee in table order: Reasons stands on the first of them;
  // EmployeeReasons walks them.
  void SelectEmployeeReasons(int32_t employeeId);
  TRowSelection EmployeeReasons;

  bool CheckParams(std::string& err) override;
  void FillHiddenColumns() override;
  void OpenData() override;
  void CloseData() override;
  // The day loop of Employee.
  void ProcessEmployee() override;

 protected:
  // The full day algorithm's state at the start of the period: under the over-midnight ban he
  // begins outside, as the ban's end of the day before left him; otherwise his stay goes on from
  // his last arrival, unless it has passed the limit already. The days before the period are
  // known by their passes alone: they get no absence reasons (under the ban he begins outside
  // even where an excused day left him inside), and a pass through a door missing from the door
  // list places him though the day loop, which reads only the listed doors, never pairs it.
  void InsideAtStart(const model::TEmployee& employee, model::TEmployeePosition& position,
                     std::span<const TDayPass> passes) override;

  // The day algorithm. On entry of ProcessDay the day's passes are selected (DayPasses, PassEvents
  // on the first of them), Day is all 0 and DayReason empty.
  virtual void ProcessDay(int32_t positionIndex) = 0;
  virtual void CalcDayWithIntervals(int32_t positionIndex, model::TTimeIntervalList& intervals) = 0;
  virtual void CalcDayWithoutIntervals(int32_t positionIndex) = 0;
  virtual void ApplyReasons(int32_t positionIndex, model::TTimeIntervalList& intervals) = 0;

 private:
  void LoadReasons();
  // A free-work-plan employee has no late arrival, early leaving, absence or soft absence, and
  // all his presence is worked time.
  void ApplyFreeWorkPlan();
  // The index in Positions of the first position of the employee, or -1, as IndexOfEmployee
  // finds it; by a map of the positions seen so far, not a search of the list per employee.
  int32_t PositionIndexOf(int32_t employeeId);

  // The stay carried into the period, by employee, for those inside at its start.
  std::unordered_map<int32_t, int32_t> stayAtStart_;
  TRowIndex reasonIndex_;
  const model::TEmployeePositionList* positionsIndexed_ = nullptr;
  int32_t positionsSeen_ = 0;
  std::unordered_map<int32_t, int32_t> positionOf_;
};

}  // namespace reports
