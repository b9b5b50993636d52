// Days evaluated against real schedules of an access group: a public holiday and schedules
// that wrap over midnight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DayTestSupport.h"
#include "resources/ReportStrings.h"
#include "resources/ServerDatabase.h"

using namespace daytest;
using platform::EncodeDate;
using platform::EncodeTime;

namespace {

constexpr int32_t kWeekdays = 0x7F;   // day bits 1..7, no work on holidays
constexpr uint8_t kHolidaySlot = 14;  // day type 15
constexpr uint8_t kWeekdaySlot = 15;  // day type 16: by the weekday

// A group with one zone (5) governed by one time window with the given intervals; more zones,
// each with a window of its own, may follow.
struct Schedule {
  model::TTimeWindows windows;
  model::TAccessGroup group;

  explicit Schedule(std::vector<std::pair<int, int>> intervals, int32_t days = kWeekdays) {
    AddZone(5, intervals, days);
  }
  // Zone `index` under a new window (ID 1, 2, ...) whose calendar goes by the weekday.
  void AddZone(int32_t index, std::vector<std::pair<int, int>> intervals,
               int32_t days = kWeekdays) {
    model::TTimeWindow& w = windows.Add();
    w.ID = windows.Count();
    w.Calendar.fill(kWeekdaySlot);
    for (auto [from, to] : intervals) {
      model::TTimeIntervalData& d = w.Add();
      d.TimeID = w.ID;
      d.Start = EncodeTime(from / 60, from % 60, 0, 0);
      d.Finish = EncodeTime(to / 60, to % 60, 0, 0);
      d.SetDays(days);
    }
    model::TAccessZone& z = group.Zones.Add();
    z.Index = index;
    z.TimeID = w.ID;
  }
  TDayPlan On(TDateTime date) const { return DayPlanOf(&group, date, windows); }
};

}  // namespace

TEST(DaySchedule, PublicHolidayHasNoWorkingDay) {
  Schedule s({{540, 1080}});
  const TDateTime holiday = EncodeDate(2024, 3, 8);  // a Friday
  s.windows.Items(0).SetDayType(2, 8, kHolidaySlot);

  DayHarness h;
  h.plan = s.On(holiday);
  EXPECT_FALSE(h.plan.HasWork());
  h.Run(Presence({{600, 720}}));
  // Came in for two hours on the holiday: overtime, not late, not leaving early, not absent.
  EXPECT_EQ(h.day, (Values{.perfected = 120, .overtime = 120}.Array()));
  EXPECT_EQ(h.Warnings(), std::vector<std::string>{std::string(res::kWorkedOnDayOff)});

  h.Run({});
  EXPECT_EQ(h.day, (Values{}.Array()));  // and staying away is no absence

  // The working day before it, for comparison.
  h.plan = s.On(holiday - 1);
  EXPECT_EQ(h.plan.Start, 540);
  EXPECT_EQ(h.plan.End, 1080);
  h.Run(Presence({{600, 720}}));
  EXPECT_EQ(
      h.day,
      (Values{.perfected = 120, .tardiness = 60, .rundown = 360, .missed = 420, .dayRundown = 360}
           .Array()));
}

TEST(DaySchedule, NoGroupPlansNothing) {
  const model::TTimeWindows windows;
  EXPECT_FALSE(DayPlanOf(nullptr, EncodeDate(2024, 3, 4), windows).HasWork());
}

// One interval 22:00-06:00 plans no minute: every night is presence on a day without planned
// work.
TEST(DaySchedule, IntervalOverMidnightPlansNoWork) {
  Schedule s({{1320, 360}});
  DayHarness h;
  h.plan = s.On(EncodeDate(2024, 3, 5));
  EXPECT_FALSE(h.plan.HasWork());
  h.positionZone = 5;  // in since the evening before
  h.Run({Pass(0, 360), Pass(5, 1320)});
  EXPECT_EQ(Spans(h.intervals), (std::vector<Span>{{0, 360, 5, 0}, {1320, 1440, 5, 5}}));
  EXPECT_EQ(h.day, (Values{.perfected = 480, .overtime = 480}.Array()));
  EXPECT_EQ(h.positionZone, 5);
}

// A night shift written as 00:00-06:00 and 22:00-23:59: the working day runs from 0 to 1439 with
// the day's unplanned stretch between the two blocks.
TEST(DaySchedule, NightShiftAsTwoIntervals) {
  Schedule s({{0, 360}, {1320, 1439}});
  DayHarness h;
  h.plan = s.On(EncodeDate(2024, 3, 5));
  ASSERT_EQ(h.plan.Start, 0);
  ASSERT_EQ(h.plan.End, 1439);
  h.options.NotDinnerAsUptime = true;
  h.positionZone = 5;
  h.continuousMinutes = 120;
  h.Run({Pass(0, 360), Pass(5, 1320)});
  EXPECT_EQ(Minutes(h.breaks), (std::vector<std::pair<int, int>>{{360, 1320}}));
  EXPECT_EQ(Minutes(h.intervals), (std::vector<std::pair<int, int>>{{0, 360}, {1320, 1440}}));
  // Both blocks worked; the minute after 23:59 is overtime.
  EXPECT_EQ(h.day, (Values{.perfected = 480, .overtime = 1}.Array()));
  EXPECT_EQ(h.positionZone, 5);
  EXPECT_EQ(h.continuousMinutes, 120);  // counted anew from the return at 22:00

  // Without the breaks cut out, the day's stretch between the blocks is absence.
  h.options.NotDinnerAsUptime = false;
  h.Run({Pass(0, 360), Pass(5, 1320)});
  EXPECT_EQ(h.day, (Values{.perfected = 480, .overtime = 1, .missed = 960}.Array()));
}

// Schedules whose intervals give no start, or an end before the start, while they plan minutes.
struct UnsoundBounds {
  const TDateTime tuesday = EncodeDate(2024, 3, 5);
  const TDateTime friday = EncodeDate(2024, 3, 8);  // a holiday
  // A day zone 09:00-18:00 and, after it, a night zone 22:00-06:00 that plans no minute.
  Schedule dayAndNight{{{540, 1080}}};
  // One window 08:00-12:00 and 22:00-06:00.
  Schedule morningAndNight{{{480, 720}, {1320, 360}}};
  // 09:00-18:00 Monday to Thursday with work on holidays.
  Schedule holiday{{{540, 1080}}, 0x0F | res::serverdb::kDaysHolidayWork};

  UnsoundBounds() {
    dayAndNight.AddZone(6, {{1320, 360}});
    holiday.windows.Items(0).SetDayType(2, 8, kHolidaySlot);
  }
};

// Where the intervals give a start after the end, or none, while minutes are planned, the
// working day runs from the first to the last planned minute; the group's own start and end
// stay as the intervals give them.
TEST(DaySchedule, AWorkingDayHoldsItsPlannedMinutes) {
  const UnsoundBounds u;
  const auto& [tuesday, friday, dayAndNight, morningAndNight, holiday] = u;

  struct Case {
    const char* name;
    const Schedule& schedule;
    TDateTime date;
    int groupStart, groupEnd;  // what the intervals give
    int start, end;            // the working day
  };
  const Case cases[] = {
      {"a day zone and a night zone", dayAndNight, tuesday, 1320, 360, 540, 1080},
      {"a morning and a night in one window", morningAndNight, tuesday, 480, 360, 480, 720},
      {"a holiday with holiday work on a weekday without it", holiday, friday, -1, -1, 540, 1080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.schedule.group.GetDayStartMinute(c.date, c.schedule.windows), c.groupStart);
    EXPECT_EQ(c.schedule.group.GetDayEndMinute(c.date, c.schedule.windows), c.groupEnd);
    const TDayPlan plan = c.schedule.On(c.date);
    EXPECT_EQ(plan.Start, c.start);
    EXPECT_EQ(plan.End, c.end);
  }
}

// The days of those schedules, worked out by hand against the working day.
TEST(DaySchedule, DaysOnSchedulesWhoseIntervalsGiveNoSoundBounds) {
  const UnsoundBounds u;
  const TDayPlan holidayPlan = u.holiday.On(u.friday);

  struct Case {
    const char* name;
    TDayPlan plan;
    bool includeOvertime;
    std::vector<TDayPass> passes;
    Values values;
  };
  const Case cases[] = {
      // The whole working day present; with overtime apart nothing is taken out of it.
      {"09:00-18:00 beside a night zone, overtime apart", u.dayAndNight.On(u.tuesday), false,
       Presence({{540, 1080}}), {.perfected = 540}},
      // In at 22:30 for the night: evening overtime 90; absent for the whole day 540..1080.
      {"in at 22:30 beside a night zone", u.dayAndNight.On(u.tuesday), true, {Pass(5, 1350)},
       {.perfected = 90, .overtime = 90, .missed = 540}},
      {"08:00-12:00 of a morning and a night, overtime apart", u.morningAndNight.On(u.tuesday),
       false,
       Presence({{480, 720}}), {.perfected = 240}},
      // An hour late (09:00 against 08:00): the gap 480..540 is absent.
      {"09:00-12:00 of a morning and a night", u.morningAndNight.On(u.tuesday), true,
       Presence({{540, 720}}), {.perfected = 180, .tardiness = 60, .missed = 60}},
      // The holiday with holiday work is a working day for everybody: 541 planned minutes.
      {"away on a holiday with holiday work", holidayPlan, true, {}, {.missed = 541}},
      // 10:00-14:00: an hour late, four hours early; gaps 540..600 and 840..1080.
      {"10:00-14:00 on a holiday with holiday work", holidayPlan, true, Presence({{600, 840}}),
       {.perfected = 240, .tardiness = 60, .rundown = 240, .missed = 300, .dayRundown = 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DayHarness h;
    h.AddZone(6);
    h.plan = c.plan;
    h.options.IncludeOvertimeInAll = c.includeOvertime;
    h.Run(c.passes);
    EXPECT_EQ(h.day, c.values.Array());
    EXPECT_TRUE(h.Warnings().empty());
  }
}
