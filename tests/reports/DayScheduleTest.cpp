// Days evaluated against real schedules of an access group: a public holiday and schedules
// that wrap over midnight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DayTestSupport.h"
#include "resources/ReportStrings.h"

using namespace daytest;
using platform::EncodeDate;
using platform::EncodeTime;

namespace {

constexpr int32_t kWeekdays = 0x7F;   // day bits 1..7, no work on holidays
constexpr uint8_t kHolidaySlot = 14;  // day type 15
constexpr uint8_t kWeekdaySlot = 15;  // day type 16: by the weekday

// A group with one zone (5) governed by one time window with the given intervals.
struct Schedule {
  model::TTimeWindows windows;
  model::TAccessGroup group;

  explicit Schedule(std::vector<std::pair<int, int>> intervals) {
    model::TTimeWindow& w = windows.Add();
    w.ID = 1;
    w.Calendar.fill(kWeekdaySlot);
    for (auto [from, to] : intervals) {
      model::TTimeIntervalData& d = w.Add();
      d.TimeID = 1;
      d.Start = EncodeTime(from / 60, from % 60, 0, 0);
      d.Finish = EncodeTime(to / 60, to % 60, 0, 0);
      d.SetDays(kWeekdays);
    }
    model::TAccessZone& z = group.Zones.Add();
    z.Index = 5;
    z.TimeID = 1;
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
  EXPECT_EQ(h.continuousMinutes, 480);  // counted anew from the exit at 06:00

  // Without the breaks cut out, the day's stretch between the blocks is absence.
  h.options.NotDinnerAsUptime = false;
  h.Run({Pass(0, 360), Pass(5, 1320)});
  EXPECT_EQ(h.day, (Values{.perfected = 480, .overtime = 1, .missed = 960}.Array()));
}
