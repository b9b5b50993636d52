#pragma once
// The day algorithm of the calculated reports on plain data: one employee's passes of one day
// are paired into presence intervals, limited, adjusted by legitimate reasons and turned into
// the nine day values. Nothing here reads a table or talks to the server; the report hands in
// the day's passes, the employee's reasons, the schedule of the date and the options, and keeps
// what carries over to the next day (the zone at midnight, the minutes of continuous presence).
//
// Minutes run from 0 to 1440 (1440 is the end of the day); a day is a few intervals, so the
// lists stay small and nothing allocates per minute.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/DataInterface.h"
#include "platform/DateTime.h"

namespace reports {

using model::TDateTime;
using model::TTimeInterval;
using model::TTimeIntervalList;
using model::TWorkMinutes;

inline constexpr int32_t kMinutesPerDay = 1440;

// The calendar day of a date-time, as a number: only the date counts.
inline int32_t CalendarDay(TDateTime value) { return platform::DateTimeToTimeStamp(value).Date; }

// Indexes of the day values and their totals; each stands for the result column of that name.
enum TDayValue : int {
  dvPerfected = 0,          // worked minutes
  dvTardiness = 1,          // late arrival at the start of the working day
  dvOvertime = 2,           // evening overtime, after the end of the working day
  dvRundown = 3,            // early leaving before the end of the working day
  dvMissed = 4,             // absence inside the working day
  dvMatutinalOvertime = 5,  // morning overtime, before the start of the working day
  dvSoftAbsences = 6,       // short breaks counted as worked time
  dvDayRundown = 7,         // early leavings before the ends of the planned blocks
  dvDayTardiness = 8,       // late returns after the starts of later planned blocks
};
inline constexpr int kDayValueCount = 9;
using TDayValues = std::array<int32_t, kDayValueCount>;

// Legitimate-reason state of a day.
enum TDayLegitimate : uint8_t {
  dlNone = 0,        // no reason covers the day
  dlNotExcused = 1,  // a covering reason is not excused
  dlExcused = 3,     // excused and counted as worked time
  dlNotCounted = 4,  // excused but not counted
};

// How the day of an employee who may not stay over midnight is limited. The settings keep it as
// one byte (Расширенные:РазрешитьОбрабткуЗапретаПереходаЧерезСутки), which converts to and from
// this type unchanged; a byte not named here limits nothing.
enum TOverDayForbidMode : uint8_t {
  odIgnore = 0,               // the prohibition is not applied
  odPlannedDay = 1,           // to the planned start and end of the working day
  odFirstLastPass = 2,        // to the first and the last pass
  odFirstLastPassInPlan = 3,  // to the first and the last pass in planned time
};

// How short breaks of presence are forgiven as worked time. The settings keep it as a 32-bit
// number (Расширенные:МетодМягкихПрогулов), which converts to and from this type unchanged; a
// number not named here applies no method. Only saNone hides the report's soft-absence column.
enum TSoftAbsencesMethod : int32_t {
  saNotGiven = -1,    // a report whose creator gave no method
  saNone = 0,         // none
  saStartToEnd = 1,   // everything from the first arrival to the last departure
  saSmokeBreak = 2,   // gaps no longer than the smoke time
  saOverlaps = 3,     // gaps that lie wholly in planned time
};

// How a planned break meets an absence gap.
enum class TBreakOverlap : uint8_t {
  Apart = 0,      // no minute in common
  Covers = 1,     // the break holds the whole gap
  Inside = 2,     // the break lies inside the gap
  OverEnd = 3,    // the break begins inside the gap and runs past its end
  OverStart = 4,  // the break begins before the gap and ends inside it
};

// The options and thresholds the day algorithm reads.
struct TDayOptions {
  TOverDayForbidMode OverDayForbidMode = odIgnore;  // employees who may not stay over midnight
  bool CalcTardiness = false;  // compute the per-block early leavings and late returns
  TSoftAbsencesMethod SoftAbsencesMethod = saNotGiven;
  int32_t SmokeTime = 0;  // longest gap merged by saSmokeBreak
  bool IncludeOvertimeInAll = true;
  bool NotDinnerAsUptime = false;  // planned breaks are not worked time
  int32_t AbsenesCalcMethod = 1;   // several-day reason on a day with passes: 0 full day
  int32_t MaximumHoursAllowed = 24;
  uint8_t MessagesLevel = 2;  // 0 all messages, 1 warnings and errors, 2 errors only
};

// The schedule of one date. A date without planned minutes is a date without planned work,
// whatever the start and end of its intervals say (a public holiday, an interval that wraps
// over midnight): Start and End are then -1. A date with planned minutes always has a working
// day that holds them: where the intervals give no start or end, or an end before the start,
// it runs from the first to the last planned minute.
struct TDayPlan {
  int32_t Start = -1;  // first minute of the planned working day, -1 none
  int32_t End = -1;    // last minute of the planned working day, -1 none
  TWorkMinutes Minutes;
  // The planned blocks (maximal runs of planned minutes) as first and last minute, in time order.
  std::vector<std::pair<int32_t, int32_t>> Blocks;

  bool HasWork() const { return Start != -1 || End != -1; }
  // Minutes outside 0..1439 are never planned.
  bool Planned(int32_t minute) const {
    return minute >= 0 && minute < kMinutesPerDay && Minutes[static_cast<std::size_t>(minute)];
  }
};

TDayPlan MakeDayPlan(int32_t start, int32_t end, const TWorkMinutes& minutes);
// The schedule of the group on the date; no group plans nothing.
TDayPlan DayPlanOf(const model::TAccessGroup* group, TDateTime date,
                   const model::TTimeWindows& windows);

// One pass of the day, in time order.
struct TDayPass {
  int32_t Zone = -1;      // the zone passed into; 0 is the outside world, -1 none
  TDateTime TimeVal = 0;  // only the time of day counts
};

// One legitimate reason of the employee.
struct TDayReasonRecord {
  TDateTime DateStart = 0;  // only the calendar dates count
  TDateTime DateEnd = 0;
  TDateTime TimeStart = 0;  // time range of a one-day reason
  TDateTime TimeEnd = 0;
  std::string Reason;
  bool GoodTime = false;    // the absence is excused
  bool ButNotCalc = false;  // excused but not counted as worked time
  int32_t Id = 0;           // the order it was entered in
};

// What the algorithm needs of the employee.
struct TDayEmployee {
  const model::TAccessZones* Zones = nullptr;  // the zones of his group; null when not loaded
  bool OverDayForbidden = false;
  std::string_view FullFIO;
};

enum class TDayMessageKind : uint8_t { Trace = 0, Warning = 1, Error = 2 };

// Where the day's protocol messages go, and how zones are named in them.
class IDayMessages {
 public:
  virtual ~IDayMessages() = default;
  virtual void DayMessage(TDayMessageKind kind, const std::string& text) = 0;
  // The name stays valid while the day is processed.
  virtual const std::string& ZoneName(int32_t zone) = 0;
};

// A day processed only for its state, or timed, says nothing.
class TQuietDay : public IDayMessages {
 public:
  void DayMessage(TDayMessageKind, const std::string&) override {}
  const std::string& ZoneName(int32_t) override { return name_; }

 private:
  std::string name_;
};

// The three steps of a day that a report kind may replace. The day's values, reason texts and
// gaps live with the implementation.
class IDaySteps {
 public:
  virtual ~IDaySteps() = default;
  virtual void ApplyReasons(TTimeIntervalList& intervals) = 0;
  virtual void CalcDayWithIntervals(TTimeIntervalList& intervals) = 0;
  virtual void CalcDayWithoutIntervals() = 0;
};

// A new interval; reason intervals and gaps have no zones.
std::unique_ptr<TTimeInterval> MakeInterval(int32_t start, int32_t end, int32_t startZone = -1,
                                            int32_t endZone = -1, bool counted = true,
                                            bool fromReason = false);

// ---------------------------------------------------------------------------------------------
// The whole day

// Runs one employee's day: pairs the passes into intervals, applies the reasons, removes a lone
// all-day interval, limits the day for employees who may not stay over midnight, cuts planned
// breaks out, evaluates the day and enforces the limit of continuous presence. positionZone
// holds the zone at minute 0 on entry and the zone in which the next day begins on return.
// intervals and breaks are cleared first.
void ProcessDay(std::span<const TDayPass> passes, const TDayEmployee& employee,
                const TDayOptions& options, const TDayPlan& plan, TTimeIntervalList& intervals,
                TTimeIntervalList& breaks, int32_t& positionZone, int32_t& continuousMinutes,
                IDaySteps& steps, IDayMessages& messages);

// ---------------------------------------------------------------------------------------------
// Pairing and day limits

// Pairs the passes into presence intervals appended to intervals, starting in startZone at
// minute 0 (greater than 0: inside that zone). Inconsistent passes are ignored with a warning
// when messagesLevel is at most 1. continuousMinutes is the stay on the site: carried in only
// when the day begins inside, reset by an exit to the outside, begun again by a pass that opens
// an interval when none is open (an arrival, also after time in a zone he has no rights to),
// and at the end of a day that ends inside grown by the minutes from the last arrival
// (midnight without one) to the end of the day. Returns the zone in which the next day begins.
int32_t PairPasses(std::span<const TDayPass> passes, const model::TAccessZones* zones,
                   int32_t startZone, uint8_t messagesLevel, TTimeIntervalList& intervals,
                   int32_t& continuousMinutes, IDayMessages& messages);

// Whether the mode limits the day of an employee who may not stay over midnight.
inline bool LimitsOverMidnight(TOverDayForbidMode mode) {
  return mode == odPlannedDay || mode == odFirstLastPass || mode == odFirstLastPassInPlan;
}

// The stay with which one who is inside when a period starts begins it, as the day loop would
// have left it at the end of the day before: his passes before the period (in time order, with
// their dates) are paired day by day from the day of the first, outside before it, and the limit
// of continuous presence applies at the end of every day. False when he ends the day before the
// period outside: by an exit, in a zone not his, or sent out by the limit (continuousMinutes is
// then 0).
bool StayIntoPeriod(std::span<const TDayPass> passes, const model::TAccessZones* zones,
                    TDateTime periodStart, int32_t maximumHoursAllowed,
                    int32_t& continuousMinutes);

// Applies the over-midnight prohibition of the mode to the intervals of an employee at
// positionZone; true when the start or the end of the day was limited (the next day then begins
// outside).
bool LimitDay(TOverDayForbidMode mode, const TDayPlan& plan, int32_t positionZone,
              TTimeIntervalList& intervals, IDayMessages& messages);

// When the continuous presence exceeds the limit while the employee is still counted inside,
// warns, sends him outside and resets the count; true when it did.
bool LimitContinuousPresence(int32_t maximumHoursAllowed, std::string_view fullFio,
                             int32_t& positionZone, int32_t& continuousMinutes,
                             IDayMessages& messages);

// ---------------------------------------------------------------------------------------------
// Day evaluation

// Collects the planned breaks of the day into breaks and cuts them out of the intervals.
void CutScheduleBreaks(const TDayPlan& plan, TTimeIntervalList& intervals,
                       TTimeIntervalList& breaks);

void CalcDayWithIntervals(const TDayOptions& options, const TDayPlan& plan,
                          TTimeIntervalList& intervals,
                          std::unique_ptr<TTimeIntervalList>& absenceGaps,
                          const TTimeIntervalList& breaks, TDayValues& day,
                          IDayMessages& messages);

// A day without intervals: present all day when positionZone is greater than 0, else absent
// all day (counted only for an employee whose group has zones).
void CalcDayWithoutIntervals(const TDayOptions& options, const TDayPlan& plan, int32_t positionZone,
                             bool groupHasZones, TDayValues& day, IDayMessages& messages);

// Merges short breaks of presence into worked time by the method and adds them to the soft
// absences.
void CalcSoftAbsences(TSoftAbsencesMethod method, int32_t smokeTime, const TDayPlan& plan,
                      TTimeIntervalList& intervals, TDayValues& day);

// The interval that ended closest before minute, or -1 when the employee is present at it or
// no interval starts before it.
int LastIntervalBefore(const TTimeIntervalList& intervals, int32_t minute);
// Early leaving before the end of the working day.
int32_t CalcRunDown(const TTimeIntervalList& intervals, int32_t end);
// Early leavings before the last minute of every planned block.
int32_t CalcDayRunDown(const TTimeIntervalList& intervals, const TDayPlan& plan);
// Late returns after the first minute of planned blocks.
int32_t CalcLateReturns(const TTimeIntervalList& intervals, const TDayPlan& plan);
// The interval lies wholly before the start or wholly after the end of the working day.
bool IsOutsideWorkDay(const TTimeInterval& interval, int32_t start, int32_t end);
TBreakOverlap ClassifyOverlap(const TTimeInterval& brk, const TTimeInterval& gap);
// Absence minutes of the gaps from start on, planned breaks taken out when breaks is given;
// consumes the gaps.
int32_t CalcMissed(std::unique_ptr<TTimeIntervalList>& absenceGaps, const TTimeIntervalList* breaks,
                   int32_t start);

// ---------------------------------------------------------------------------------------------
// Legitimate reasons

// Puts the employee's reasons in the order they are applied: by DATESTART, and those of one
// DATESTART in the order they were entered (by ID), whatever order the server returned them in.
// The first covering reason fixes the day's state, so a tie must not be left to the server.
void OrderReasons(std::vector<TDayReasonRecord>& reasons);

// Applies the employee's reasons that cover date: joins their texts into dayReason, sets
// dayLegitimate, builds the absence gaps of the working day and turns excused absence into
// intervals. reasons are the employee's, in the order OrderReasons gives.
void ApplyReasons(const TDayPlan& plan, int32_t absenesCalcMethod,
                  std::span<const TDayReasonRecord> reasons, TDateTime date,
                  TTimeIntervalList& intervals, std::unique_ptr<TTimeIntervalList>& absenceGaps,
                  std::string& dayReason, uint8_t& dayLegitimate);

// The parts of the working day start..end not covered by the intervals.
TTimeIntervalList BuildAbsenceGaps(const TTimeIntervalList& intervals, int32_t start, int32_t end);
// Turns the parts of the gaps inside the reason's time range into excused intervals.
void ApplyReasonToGaps(const TTimeInterval& reason, TTimeIntervalList& gaps,
                       TTimeIntervalList& intervals);
// The position in intervals at which an interval keeps the time order.
int FindInsertIndex(const TTimeIntervalList& intervals, const TTimeInterval& interval);

}  // namespace reports
