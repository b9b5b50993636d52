// Legitimate reasons in a day: the reason state and texts, the absence gaps of the working day
// and the excused intervals made from them.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "reports/DayAlgorithm.h"

namespace reports {

namespace {

// A gap of no length excuses nothing and is absent for no time: it is not kept.
void AddGap(TTimeIntervalList& gaps, int32_t start, int32_t end) {
  if (end > start) gaps.Add(MakeInterval(start, end, -1, -1, false, false));
}

void InsertExcused(TTimeIntervalList& intervals, int32_t start, int32_t end) {
  auto excused = MakeInterval(start, end, -1, -1, true, true);
  const int at = FindInsertIndex(intervals, *excused);
  intervals.Insert(at, std::move(excused));
}

// The whole working day replaces the day's presence (0..0 on a date without planned work).
void ReplaceByWorkingDay(const TDayPlan& plan, bool counted, TTimeIntervalList& intervals) {
  intervals.Clear();
  if (plan.HasWork()) {
    intervals.Add(MakeInterval(plan.Start, plan.End, -1, -1, counted, true));
  } else {
    intervals.Add(MakeInterval(0, 0, -1, -1, counted, true));
  }
}

// A day with passes is one with presence: an interval not made from a reason. The excused time
// a one-day reason of the same day has put in already is no presence; taken as presence, it
// would make a several-day reason count or not by which of the two comes first.
bool HasPresence(const TTimeIntervalList& intervals) {
  for (const auto& interval : intervals) {
    if (!interval->FromReason) return true;
  }
  return false;
}

}  // namespace

TTimeIntervalList BuildAbsenceGaps(const TTimeIntervalList& intervals, int32_t start, int32_t end) {
  TTimeIntervalList gaps;
  if (intervals.Empty()) {
    AddGap(gaps, start, end);
    return gaps;
  }
  // An arrival after the working day leaves the whole working day absent, not more.
  const int32_t firstStart = intervals.Items(0).StartMinute;
  AddGap(gaps, start, std::min(firstStart, end));
  for (int i = 0; i + 1 < intervals.Count(); ++i) {
    const int32_t leave = intervals.Items(i).EndMinute;
    const int32_t back = intervals.Items(i + 1).StartMinute;
    // 1 minute is no gap. A return right at the end of the working day leaves its gap to the
    // last gap below, which would otherwise count it a second time.
    if (back - leave > 1 && back < end) AddGap(gaps, leave, back);
  }
  const int k = LastIntervalBefore(intervals, end);
  if (k != -1) AddGap(gaps, intervals.Items(k).EndMinute, end);
  return gaps;
}

int FindInsertIndex(const TTimeIntervalList& intervals, const TTimeInterval& interval) {
  // After every interval that has ended by its start. Asking also that the next one start after
  // it would send an interval that begins where the next begins (one of no length, say) to the
  // front of the day.
  int at = 0;
  while (at < intervals.Count() && intervals.Items(at).EndMinute <= interval.StartMinute) ++at;
  return at;
}

void ApplyReasonToGaps(const TTimeInterval& reason, TTimeIntervalList& gaps,
                       TTimeIntervalList& intervals) {
  // A time range that ends where it starts or before covers nothing. Taken as a range it would
  // lie inside a gap and split it without end, a new gap each round.
  if (reason.EndMinute <= reason.StartMinute) return;
  const int32_t rs = reason.StartMinute;
  const int32_t re = reason.EndMinute;
  for (int i = 0; i < gaps.Count();) {
    TTimeInterval& gap = gaps.Items(i);
    if (gap.StartMinute >= rs && gap.EndMinute <= re) {
      InsertExcused(intervals, gap.StartMinute, gap.EndMinute);
      gaps.Delete(i);
      continue;
    }
    if (gap.StartMinute <= rs && gap.EndMinute >= re) {
      // A reason that begins or ends with the gap leaves nothing on that side: a gap of no
      // length would come back as an excused interval of no length.
      InsertExcused(intervals, rs, re);
      const int32_t gapEnd = gap.EndMinute;
      AddGap(gaps, re, gapEnd);
      if (gap.StartMinute == rs) {
        gaps.Delete(i);
        continue;
      }
      gap.EndMinute = rs;
    } else if (gap.StartMinute < rs && gap.EndMinute > rs && gap.EndMinute <= re) {
      InsertExcused(intervals, rs, gap.EndMinute);
      gap.EndMinute = rs;
    } else if (gap.StartMinute > rs && gap.StartMinute < re) {
      InsertExcused(intervals, gap.StartMinute, re);
      gap.StartMinute = re;
    }
    ++i;
  }
}

void OrderReasons(std::vector<TDayReasonRecord>& reasons) {
  std::stable_sort(reasons.begin(), reasons.end(),
                   [](const TDayReasonRecord& a, const TDayReasonRecord& b) {
                     if (a.DateStart != b.DateStart) return a.DateStart < b.DateStart;
                     return a.Id < b.Id;
                   });
}

void ApplyReasons(const TDayPlan& plan, int32_t absenesCalcMethod,
                  std::span<const TDayReasonRecord> reasons, TDateTime date,
                  TTimeIntervalList& intervals, std::unique_ptr<TTimeIntervalList>& absenceGaps,
                  std::string& dayReason, uint8_t& dayLegitimate) {
  absenceGaps =
      std::make_unique<TTimeIntervalList>(BuildAbsenceGaps(intervals, plan.Start, plan.End));
  dayLegitimate = dlNone;
  const int32_t today = CalendarDay(date);

  for (const TDayReasonRecord& reason : reasons) {
    const int32_t first = CalendarDay(reason.DateStart);
    const int32_t last = CalendarDay(reason.DateEnd);
    if (first > today || today > last) continue;

    if (!dayReason.empty()) dayReason += ",";
    dayReason += reason.Reason;

    if (dayLegitimate == dlNone) {
      dayLegitimate = !reason.GoodTime    ? dlNotExcused
                      : reason.ButNotCalc ? dlNotCounted
                                          : dlExcused;
    } else if (dayLegitimate == dlExcused && !reason.GoodTime) {
      dayLegitimate = dlNotExcused;
    }
    if (!reason.GoodTime) continue;

    if (dayLegitimate == dlNotCounted) {
      // Excused but not counted: the working day is covered without counting, so nothing is
      // late, early or absent; the day's presence is dropped.
      ReplaceByWorkingDay(plan, false, intervals);
      absenceGaps.reset();
    } else if (first == last) {
      // After a several-day reason of the same day there are no gaps left to excuse.
      if (absenceGaps) {
        TTimeInterval range;
        range.StartMinute = model::MinutesOfDay(reason.TimeStart);
        range.EndMinute = model::MinutesOfDay(reason.TimeEnd);
        ApplyReasonToGaps(range, *absenceGaps, intervals);
      }
    } else if (!HasPresence(intervals) || absenesCalcMethod == 0) {
      ReplaceByWorkingDay(plan, !reason.ButNotCalc, intervals);
      absenceGaps.reset();
    }
  }
}

}  // namespace reports
