// The day as a whole: pairing of passes into presence intervals, the over-midnight prohibition
// and the limit of continuous presence.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "reports/DayAlgorithm.h"
#include "resources/ReportStrings.h"

namespace reports {

using model::TAccessZones;
using platform::Format;

namespace {

bool IsOwnZone(const TAccessZones* zones, int32_t zone) {
  return zones != nullptr && zones->IndexOfZone(zone) >= 0;
}

void TraceIntervals(const TTimeIntervalList& intervals, std::string_view countPattern,
                    IDayMessages& messages) {
  messages.DayMessage(TDayMessageKind::Trace, Format(countPattern, {intervals.Count()}));
  for (const auto& interval : intervals) {
    const model::TMinutesText start = model::MinutesText(interval->StartMinute);
    const model::TMinutesText end = model::MinutesText(interval->EndMinute);
    messages.DayMessage(TDayMessageKind::Trace,
                        Format(res::kDayIntervalLine,
                               {messages.ZoneName(interval->StartZone), std::string_view(start),
                                messages.ZoneName(interval->EndZone), std::string_view(end)}));
  }
}

// The set's bits as 64-bit words, minute m in bit m % 64 of word m / 64.
constexpr int kWords = (kMinutesPerDay + 63) / 64;
std::array<uint64_t, kWords> Words(const TWorkMinutes& minutes) {
  const TWorkMinutes low(~uint64_t{0});
  std::array<uint64_t, kWords> words{};
  TWorkMinutes rest = minutes;
  for (auto& word : words) {
    word = (rest & low).to_ullong();
    rest >>= 64;
  }
  return words;
}

// The first minute from `from` on whose bit equals `value`; kMinutesPerDay when there is none.
int32_t NextMinute(const std::array<uint64_t, kWords>& words, int32_t from, bool value) {
  for (int32_t w = from / 64; w < kWords; ++w) {
    uint64_t bits = value ? words[w] : ~words[w];
    if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits != 0) return std::min(w * 64 + std::countr_zero(bits), kMinutesPerDay);
  }
  return kMinutesPerDay;
}

// The runs of planned minutes, a word at a time rather than a minute at a time.
std::vector<std::pair<int32_t, int32_t>> PlannedBlocks(const TWorkMinutes& minutes) {
  std::vector<std::pair<int32_t, int32_t>> blocks;
  const auto words = Words(minutes);
  for (int32_t m = NextMinute(words, 0, true); m < kMinutesPerDay;) {
    const int32_t after = NextMinute(words, m, false);
    blocks.emplace_back(m, after - 1);
    m = after < kMinutesPerDay ? NextMinute(words, after, true) : kMinutesPerDay;
  }
  return blocks;
}

TTimeInterval& First(TTimeIntervalList& intervals) { return intervals.Items(0); }
TTimeInterval& Last(TTimeIntervalList& intervals) { return intervals.Items(intervals.Count() - 1); }
void DeleteLast(TTimeIntervalList& intervals) { intervals.Delete(intervals.Count() - 1); }

}  // namespace

std::unique_ptr<TTimeInterval> MakeInterval(int32_t start, int32_t end, int32_t startZone,
                                            int32_t endZone, bool counted, bool fromReason) {
  auto interval = std::make_unique<TTimeInterval>();
  interval->StartMinute = start;
  interval->EndMinute = end;
  interval->StartZone = startZone;
  interval->EndZone = endZone;
  interval->Counted = counted;
  interval->FromReason = fromReason;
  return interval;
}

TDayPlan MakeDayPlan(int32_t start, int32_t end, const TWorkMinutes& minutes) {
  TDayPlan plan;
  plan.Minutes = minutes;
  plan.Blocks = PlannedBlocks(minutes);
  // Without a planned minute there is no working day to be late for or absent from, even
  // where an interval gives a start and an end (a holiday, an interval over midnight).
  if (minutes.any()) {
    // Bounds that miss or run backwards (a zone of night intervals beside a day zone, a holiday
    // whose weekday no interval plans) would count presence as overtime on both sides and
    // absence backwards: the working day then runs from its first to its last planned minute.
    if (start == -1 || end == -1 || start > end) {
      start = plan.Blocks.front().first;
      end = plan.Blocks.back().second;
    }
    plan.Start = start;
    plan.End = end;
  }
  return plan;
}

TDayPlan DayPlanOf(const model::TAccessGroup* group, TDateTime date,
                   const model::TTimeWindows& windows) {
  if (group == nullptr) return TDayPlan{};
  return MakeDayPlan(group->GetDayStartMinute(date, windows), group->GetDayEndMinute(date, windows),
                     group->GetWorkMinutes(date, windows));
}

int32_t PairPasses(std::span<const TDayPass> passes, const TAccessZones* zones, int32_t startZone,
                   uint8_t messagesLevel, TTimeIntervalList& intervals, int32_t& continuousMinutes,
                   IDayMessages& messages) {
  const bool warn = messagesLevel <= 1;
  TTimeInterval cur;  // the open interval
  cur.StartZone = startZone;
  bool inside = cur.StartZone > 0;  // within the perimeter, though maybe in no interval
  // The stay goes on from the day before only for one who was inside at midnight; the minute
  // the stay in hand began today (0: before midnight).
  if (!inside) continuousMinutes = 0;
  int32_t arrival = 0;
  auto close = [&](int32_t zone, int32_t minute) {
    cur.EndZone = zone;
    cur.EndMinute = minute;
    intervals.Add(std::make_unique<TTimeInterval>(cur));
    cur = TTimeInterval{};
  };

  for (const TDayPass& pass : passes) {
    const int32_t z = pass.Zone;
    if (z == -1) continue;
    const int32_t t = model::MinutesOfDay(pass.TimeVal);
    if (cur.StartZone > 0) {
      if (z == cur.StartZone) {
        if (warn) {
          messages.DayMessage(TDayMessageKind::Warning,
                              Format(res::kPassIntoCurrentZone,
                                     {platform::TimeToStr(pass.TimeVal), messages.ZoneName(z)}));
        }
      } else if (z == 0) {
        close(0, t);
        inside = false;
        continuousMinutes = 0;
      } else {
        // A move into another zone: into one of his own it opens the next interval at once;
        // into a foreign one he stays inside the perimeter but in no interval.
        close(z, t);
        if (IsOwnZone(zones, z)) {
          cur.StartZone = z;
          cur.StartMinute = t;
        }
      }
    } else if (IsOwnZone(zones, z) && (z != 0 || inside)) {
      // An interval opened when none is open begins a new stay: he was off his zones, gone
      // home or somewhere he has no rights to (an exit from there is refused and leaves him
      // inside the perimeter). A move between his own zones keeps the interval, and the stay.
      if (z > 0) {
        arrival = t;
        continuousMinutes = 0;
      }
      cur.StartZone = z;
      cur.StartMinute = t;
      inside = true;
    } else if (IsOwnZone(zones, z)) {
      if (warn) {
        messages.DayMessage(TDayMessageKind::Warning,
                            Format(res::kPassOutWithoutEntry, {platform::TimeToStr(pass.TimeVal)}));
      }
    } else if (warn) {
      messages.DayMessage(TDayMessageKind::Warning,
                          Format(res::kPassWithoutRights,
                                 {platform::TimeToStr(pass.TimeVal), messages.ZoneName(z)}));
    }
  }

  // Still inside at midnight: the interval runs to the end of the day and reopens tomorrow, and
  // the stay has lasted from the last arrival to midnight on top of what it carried in. The
  // day's worked time is no measure of it: that holds the stays before an exit too, and excused
  // time, and leaves out the breaks a schedule cuts.
  if (cur.StartZone > 0 && cur.EndZone == -1) {
    cur.EndZone = cur.StartZone;
    cur.EndMinute = kMinutesPerDay;
    intervals.Add(std::make_unique<TTimeInterval>(cur));
    continuousMinutes += kMinutesPerDay - arrival;
  }
  return cur.StartZone;
}

bool StayIntoPeriod(std::span<const TDayPass> passes, const TAccessZones* zones,
                    TDateTime periodStart, int32_t maximumHoursAllowed,
                    int32_t& continuousMinutes) {
  continuousMinutes = 0;
  int32_t zone = -1;
  TQuietDay quiet;
  TTimeIntervalList intervals;
  const int32_t firstDay = CalendarDay(periodStart);
  size_t next = 0;
  for (int32_t day = passes.empty() ? firstDay : CalendarDay(passes.front().TimeVal);
       day < firstDay; ++day) {
    size_t end = next;
    while (end < passes.size() && CalendarDay(passes[end].TimeVal) == day) ++end;
    intervals.Clear();
    zone = PairPasses(passes.subspan(next, end - next), zones, zone, 2, intervals,
                      continuousMinutes, quiet);
    next = end;
    // As the day loop ends a day: outside, the stay is over; past the limit, he is sent out.
    if (zone <= 0) continuousMinutes = 0;
    LimitContinuousPresence(maximumHoursAllowed, {}, zone, continuousMinutes, quiet);
  }
  return zone > 0;
}

bool LimitDay(TOverDayForbidMode mode, const TDayPlan& plan, int32_t positionZone,
              TTimeIntervalList& intervals, IDayMessages& messages) {
  const int32_t s = plan.Start;
  const int32_t e = plan.End;
  bool startLimited = false;
  bool endLimited = false;

  switch (mode) {
    case odPlannedDay:
      if (intervals.Empty()) {
        if (positionZone >= 1) {
          // Inside all day: only the working day counts; on a date without planned work
          // nothing of it does.
          if (plan.HasWork()) intervals.Add(MakeInterval(s, e, positionZone, positionZone));
          startLimited = endLimited = true;
        }
        break;
      }
      if (First(intervals).StartMinute == 0 && s != 0) {
        while (!intervals.Empty()) {
          TTimeInterval& first = First(intervals);
          if (first.EndMinute >= s) {
            if (first.StartMinute < s) {
              first.StartMinute = s;
              startLimited = true;
            }
            break;
          }
          intervals.Delete(0);
        }
      }
      if (!intervals.Empty() && Last(intervals).EndMinute == kMinutesPerDay) {
        // Presence after the planned end goes; removing the part that runs into the next day
        // limits the end as clipping it does. Without planned work only that part goes.
        while (!intervals.Empty()) {
          const TTimeInterval& last = Last(intervals);
          if (plan.HasWork() ? last.StartMinute <= e : last.EndMinute != kMinutesPerDay) break;
          if (last.EndMinute == kMinutesPerDay) endLimited = true;
          DeleteLast(intervals);
        }
        if (plan.HasWork() && !intervals.Empty() && Last(intervals).EndMinute > e) {
          Last(intervals).EndMinute = e;
          endLimited = true;
        }
      }
      break;

    case odFirstLastPass:
      if (intervals.Empty()) {
        startLimited = endLimited = true;
        break;
      }
      if (First(intervals).StartMinute == 0 && s != 0) {
        intervals.Delete(0);
        startLimited = true;
      }
      if (!intervals.Empty() && Last(intervals).EndMinute == kMinutesPerDay) {
        DeleteLast(intervals);
        endLimited = true;
      }
      break;

    case odFirstLastPassInPlan:
      if (intervals.Empty()) {
        startLimited = endLimited = true;
        break;
      }
      if (First(intervals).StartMinute == 0 && s != 0) {
        while (!intervals.Empty() && First(intervals).StartMinute < s) {
          intervals.Delete(0);
          startLimited = true;
        }
      }
      if (!intervals.Empty() && Last(intervals).EndMinute == kMinutesPerDay) {
        while (!intervals.Empty() && Last(intervals).EndMinute > e) {
          DeleteLast(intervals);
          endLimited = true;
        }
      }
      break;

    default:
      break;
  }

  if (startLimited)
    messages.DayMessage(TDayMessageKind::Warning, std::string(res::kDayStartLimited));
  if (endLimited) messages.DayMessage(TDayMessageKind::Warning, std::string(res::kDayEndLimited));
  return startLimited || endLimited;
}

bool LimitContinuousPresence(int32_t maximumHoursAllowed, std::string_view fullFio,
                             int32_t& positionZone, int32_t& continuousMinutes,
                             IDayMessages& messages) {
  // 64 bits: the limit comes from the settings file and may hold any number.
  if (int64_t{maximumHoursAllowed} * 60 >= continuousMinutes || positionZone == 0) return false;
  messages.DayMessage(TDayMessageKind::Warning,
                      Format(res::kContinuousPresenceExceeded, {fullFio}));
  messages.DayMessage(TDayMessageKind::Warning,
                      Format(res::kContinuousPresenceStopped,
                             {maximumHoursAllowed, model::MinutesToStr(continuousMinutes)}));
  positionZone = 0;
  continuousMinutes = 0;
  return true;
}

void ProcessDay(std::span<const TDayPass> passes, const TDayEmployee& employee,
                const TDayOptions& options, const TDayPlan& plan, TTimeIntervalList& intervals,
                TTimeIntervalList& breaks, int32_t& positionZone, int32_t& continuousMinutes,
                IDaySteps& steps, IDayMessages& messages) {
  intervals.Clear();
  breaks.Clear();
  positionZone = PairPasses(passes, employee.Zones, positionZone, options.MessagesLevel, intervals,
                            continuousMinutes, messages);

  steps.ApplyReasons(intervals);

  // Inside all day without a pass: evaluated as a day without intervals.
  if (intervals.Count() == 1) {
    const TTimeInterval& only = intervals.Items(0);
    if (only.StartZone == only.EndZone && only.StartMinute == 0 &&
        only.EndMinute == kMinutesPerDay) {
      intervals.Delete(0);
    }
  }

  if (options.MessagesLevel == 0) TraceIntervals(intervals, res::kDayIntervalCount, messages);

  if (LimitsOverMidnight(options.OverDayForbidMode) && employee.OverDayForbidden &&
      LimitDay(options.OverDayForbidMode, plan, positionZone, intervals, messages)) {
    positionZone = 0;
  }

  if (options.NotDinnerAsUptime) CutScheduleBreaks(plan, intervals, breaks);

  if (!intervals.Empty()) {
    steps.CalcDayWithIntervals(intervals);
  } else {
    steps.CalcDayWithoutIntervals();
  }

  // The count is of one stay: a day that ends outside, by an exit or a limit, ends it.
  if (positionZone <= 0) continuousMinutes = 0;
  LimitContinuousPresence(options.MaximumHoursAllowed, employee.FullFIO, positionZone,
                          continuousMinutes, messages);

  if (options.MessagesLevel == 0) {
    TraceIntervals(intervals, res::kDayIntervalCountProcessed, messages);
  }
}

}  // namespace reports
