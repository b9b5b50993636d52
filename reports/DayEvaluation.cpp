// Evaluation of a day: planned breaks, soft absences and the nine day values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reports/DayAlgorithm.h"
#include "resources/ReportStrings.h"

namespace reports {

namespace {

// Planned minutes from..to, both included.
int32_t CountPlanned(const TDayPlan& plan, int32_t from, int32_t to) {
  int32_t count = 0;
  for (int32_t m = from; m <= to; ++m) count += plan.Planned(m) ? 1 : 0;
  return count;
}

bool AllPlanned(const TDayPlan& plan, int32_t from, int32_t to) {
  for (int32_t m = from; m <= to; ++m) {
    if (!plan.Planned(m)) return false;
  }
  return true;
}

// Interval i takes over the end of interval i + 1, which goes.
void MergeWithNext(TTimeIntervalList& intervals, int i) {
  TTimeInterval& current = intervals.Items(i);
  const TTimeInterval& next = intervals.Items(i + 1);
  current.EndZone = next.EndZone;
  current.EndMinute = next.EndMinute;
  intervals.Delete(i + 1);
}

}  // namespace

void CutScheduleBreaks(const TDayPlan& plan, TTimeIntervalList& intervals,
                       TTimeIntervalList& breaks) {
  breaks.Clear();
  if (intervals.Empty() || !plan.HasWork()) return;
  const int32_t s = plan.Start;
  const int32_t e = plan.End;

  // A break runs from the last planned minute before an unplanned stretch inside the working
  // day to the first planned minute after it.
  int32_t m = s;
  while (m <= e) {
    while (m <= e && plan.Planned(m)) ++m;
    if (m > e) break;
    const int32_t b = m - 1;
    while (m < e && !plan.Planned(m)) ++m;
    // An unplanned stretch that reaches the end of the working day has no block after it (the
    // end of a holiday's interval need not be planned); without this the scan would never end.
    if (!plan.Planned(m)) break;
    breaks.Add(MakeInterval(b, m));
  }

  // Every interval is compared with every break in ascending order; a piece split off is
  // compared in its turn.
  for (int i = 0; i < intervals.Count();) {
    bool deleted = false;
    for (const auto& brk : breaks) {
      TTimeInterval& interval = intervals.Items(i);
      if (brk->EndMinute < interval.StartMinute || brk->StartMinute > interval.EndMinute) continue;
      if (interval.StartMinute > brk->StartMinute && interval.EndMinute < brk->EndMinute) {
        intervals.Delete(i);  // present only within the break
        deleted = true;
        break;
      }
      if (brk->StartMinute >= interval.StartMinute && brk->EndMinute < interval.EndMinute) {
        // The piece after the break is what the interval was: presence, or excused time.
        auto piece = MakeInterval(brk->EndMinute, interval.EndMinute, interval.StartZone,
                                  interval.EndZone, interval.Counted, interval.FromReason);
        interval.EndMinute = brk->StartMinute;
        intervals.Insert(i + 1, std::move(piece));
      } else if (brk->StartMinute >= interval.StartMinute &&
                 brk->StartMinute <= interval.EndMinute) {
        interval.EndMinute = brk->StartMinute;
      } else {
        interval.StartMinute = brk->EndMinute;
      }
    }
    if (!deleted) ++i;
  }
}

void CalcSoftAbsences(TSoftAbsencesMethod method, int32_t smokeTime, const TDayPlan& plan,
                      TTimeIntervalList& intervals, TDayValues& day) {
  // Only presence has breaks to forgive: intervals that do not count (the day of an excused
  // reason that is not counted) stay as they are, or merging would turn them into worked time.
  bool anyCounted = false;
  for (const auto& interval : intervals) anyCounted = anyCounted || interval->Counted;
  if (!anyCounted) return;

  switch (method) {
    case saStartToEnd: {
      const int n = intervals.Count();
      for (int i = 0; i + 1 < n; ++i) {
        day[dvSoftAbsences] +=
            CountPlanned(plan, intervals.Items(i).EndMinute, intervals.Items(i + 1).StartMinute);
      }
      const TTimeInterval& first = intervals.Items(0);
      const TTimeInterval& last = intervals.Items(n - 1);
      auto whole = MakeInterval(first.StartMinute, last.EndMinute, first.StartZone, last.EndZone);
      intervals.Clear();
      intervals.Add(std::move(whole));
      break;
    }
    case saSmokeBreak:
      for (int i = 0; i + 1 < intervals.Count();) {
        const int32_t gap = intervals.Items(i + 1).StartMinute - intervals.Items(i).EndMinute;
        if (gap <= smokeTime) {
          day[dvSoftAbsences] += gap;
          MergeWithNext(intervals, i);
        } else {
          ++i;
        }
      }
      break;
    case saOverlaps:
      for (int i = 0; i + 1 < intervals.Count();) {
        const int32_t from = intervals.Items(i).EndMinute;
        const int32_t to = intervals.Items(i + 1).StartMinute;
        if (AllPlanned(plan, from, to)) {
          day[dvSoftAbsences] += to - from;
          MergeWithNext(intervals, i);
        } else {
          ++i;
        }
      }
      break;
    default:
      break;
  }
}

int LastIntervalBefore(const TTimeIntervalList& intervals, int32_t minute) {
  int32_t best = 0;
  int found = -1;
  for (int i = 0; i < intervals.Count(); ++i) {
    const TTimeInterval& interval = intervals.Items(i);
    if (interval.StartMinute >= minute) continue;
    const int32_t distance = minute - interval.EndMinute;
    if (best == 0 || distance < best) {
      best = distance;
      found = i;
    }
  }
  return best > 0 ? found : -1;
}

int32_t CalcRunDown(const TTimeIntervalList& intervals, int32_t end) {
  const int k = LastIntervalBefore(intervals, end);
  return k < 0 ? 0 : end - intervals.Items(k).EndMinute;
}

int32_t CalcDayRunDown(const TTimeIntervalList& intervals, const TDayPlan& plan) {
  int32_t total = 0;
  for (const auto& [first, last] : plan.Blocks) {
    if (last < 1) continue;  // a block that ends at minute 0 is not counted
    const int k = LastIntervalBefore(intervals, last);
    if (k != -1) total += last - intervals.Items(k).EndMinute;
  }
  return total;
}

bool IsOutsideWorkDay(const TTimeInterval& interval, int32_t start, int32_t end) {
  return (interval.StartMinute < start && interval.EndMinute < start) ||
         (interval.StartMinute > end && interval.EndMinute > end);
}

int32_t CalcLateReturns(const TTimeIntervalList& intervals, const TDayPlan& plan) {
  const int n = intervals.Count();
  if (n == 0) return 0;
  int32_t total = 0;
  int k = 0;
  for (const auto& [m, last] : plan.Blocks) {
    if (m >= kMinutesPerDay - 1) break;  // a block of the day's last minute has no return
    if (intervals.Items(k).EndMinute > m) continue;
    // Not present at the block start: the first interval that begins after it is the return.
    while (k < n && !(intervals.Items(k).EndMinute > m && intervals.Items(k).StartMinute > m)) ++k;
    if (k >= n) break;
    const TTimeInterval& back = intervals.Items(k);
    const bool presentAtStart = k > 0 && intervals.Items(k - 1).EndMinute > m;
    if (!back.FromReason && !presentAtStart && !IsOutsideWorkDay(back, plan.Start, plan.End)) {
      total += back.StartMinute - m;
    }
  }
  return total;
}

TBreakOverlap ClassifyOverlap(const TTimeInterval& brk, const TTimeInterval& gap) {
  const int32_t bs = brk.StartMinute, be = brk.EndMinute;
  const int32_t gs = gap.StartMinute, ge = gap.EndMinute;
  if (bs < gs && be <= gs) return TBreakOverlap::Apart;
  if (bs <= gs && be >= ge) return TBreakOverlap::Covers;
  if (bs >= gs && be <= ge) return TBreakOverlap::Inside;
  if (bs > gs && bs < ge && be >= ge) return TBreakOverlap::OverEnd;
  if (bs < gs && be > gs) return TBreakOverlap::OverStart;
  return TBreakOverlap::Apart;
}

int32_t CalcMissed(std::unique_ptr<TTimeIntervalList>& absenceGaps, const TTimeIntervalList* breaks,
                   int32_t start) {
  if (!absenceGaps) return 0;
  TTimeIntervalList& gaps = *absenceGaps;
  if (breaks != nullptr) {
    for (const auto& brk : *breaks) {
      for (int i = 0; i < gaps.Count();) {
        TTimeInterval& gap = gaps.Items(i);
        switch (ClassifyOverlap(*brk, gap)) {
          case TBreakOverlap::Covers:
            gaps.Delete(i);
            continue;
          case TBreakOverlap::Inside:
            gaps.Add(MakeInterval(brk->EndMinute, gap.EndMinute, -1, -1, false));
            gap.EndMinute = brk->StartMinute;
            break;
          case TBreakOverlap::OverEnd:
            gap.EndMinute = brk->StartMinute;
            break;
          case TBreakOverlap::OverStart:
            gap.StartMinute = brk->EndMinute;
            break;
          case TBreakOverlap::Apart:
            break;
        }
        ++i;
      }
    }
  }
  int32_t missed = 0;
  for (const auto& gap : gaps) {
    if (gap->StartMinute >= start) {
      missed += gap->Length();
    } else if (gap->EndMinute > start) {
      missed += gap->EndMinute - start;
    }
  }
  absenceGaps.reset();
  return missed;
}

void CalcDayWithIntervals(const TDayOptions& options, const TDayPlan& plan,
                          TTimeIntervalList& intervals,
                          std::unique_ptr<TTimeIntervalList>& absenceGaps,
                          const TTimeIntervalList& breaks, TDayValues& day,
                          IDayMessages& messages) {
  const int32_t s = plan.Start;
  const int32_t e = plan.End;
  if (options.SoftAbsencesMethod != saNone) {
    CalcSoftAbsences(options.SoftAbsencesMethod, options.SmokeTime, plan, intervals, day);
  }

  int32_t worked = 0;
  for (const auto& interval : intervals) {
    if (interval->Counted) worked += interval->Length();
  }
  day[dvPerfected] = worked;

  if (!plan.HasWork()) {
    // Every minute is overtime. Only real presence is worth the warning: a reason over the
    // weekend of a leave leaves an empty interval.
    if (worked > 0)
      messages.DayMessage(TDayMessageKind::Warning, std::string(res::kWorkedOnDayOff));
    day[dvOvertime] = worked;
    if (!options.IncludeOvertimeInAll) day[dvPerfected] = 0;
    return;
  }

  const int n = intervals.Count();
  // Late arrival: the first arrival inside the working day, when he was not there before it.
  for (int i = 0; i < n; ++i) {
    const TTimeInterval& interval = intervals.Items(i);
    if (interval.StartMinute > s && interval.StartMinute < e &&
        (i == 0 || intervals.Items(i - 1).EndMinute < s)) {
      day[dvTardiness] = interval.StartMinute - s;
      break;
    }
  }

  int32_t evening = 0;
  if (intervals.Items(n - 1).EndMinute > e) {
    for (int i = n - 1; i >= 0; --i) {
      const TTimeInterval& interval = intervals.Items(i);
      if (interval.EndMinute <= e) continue;
      if (interval.StartMinute < e) {
        evening += interval.EndMinute - e;
        break;
      }
      if (interval.Counted) evening += interval.Length();
    }
  }
  day[dvOvertime] = evening;

  int32_t morning = 0;
  if (intervals.Items(0).StartMinute < s) {
    for (int i = 0; i < n; ++i) {
      const TTimeInterval& interval = intervals.Items(i);
      if (interval.StartMinute >= s) continue;
      if (interval.EndMinute > s) {
        morning += s - interval.StartMinute;
        break;
      }
      if (interval.Counted) morning += interval.Length();
    }
  }
  day[dvMatutinalOvertime] = morning;

  if (!options.IncludeOvertimeInAll) day[dvPerfected] -= morning + evening;

  if (options.CalcTardiness) {
    day[dvDayTardiness] = CalcLateReturns(intervals, plan);
    day[dvDayRundown] = CalcDayRunDown(intervals, plan);
  }
  day[dvRundown] = CalcRunDown(intervals, e);
  day[dvMissed] =
      CalcMissed(absenceGaps, options.NotDinnerAsUptime && !breaks.Empty() ? &breaks : nullptr, s);
}

void CalcDayWithoutIntervals(const TDayOptions& options, const TDayPlan& plan, int32_t positionZone,
                             bool groupHasZones, TDayValues& day, IDayMessages& messages) {
  const bool trace = options.MessagesLevel == 0;
  if (positionZone > 0) {
    // Inside all day without a pass.
    if (!plan.HasWork()) {
      day[dvPerfected] = options.IncludeOvertimeInAll ? kMinutesPerDay : 0;
      day[dvOvertime] = kMinutesPerDay;
      day[dvMatutinalOvertime] = 0;
    } else {
      day[dvPerfected] =
          options.IncludeOvertimeInAll ? kMinutesPerDay : std::abs(plan.End - plan.Start);
      day[dvOvertime] = kMinutesPerDay - plan.End;
      day[dvMatutinalOvertime] = plan.Start;
    }
    if (trace) messages.DayMessage(TDayMessageKind::Trace, std::string(res::kPresentWholeDay));
  } else if (groupHasZones) {
    day[dvMissed] = static_cast<int32_t>(plan.Minutes.count());
    // Staying away from a day off is no truancy.
    if (trace && plan.Minutes.any())
      messages.DayMessage(TDayMessageKind::Trace, std::string(res::kAbsentWholeDay));
  }
}

}  // namespace reports
