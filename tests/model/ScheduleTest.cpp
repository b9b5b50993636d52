/*
 * Checks how an access group turns a date and a list of time windows into worked minutes, a count,
 * and the first and last minute of the day. Each table case builds windows and zones through
 * Build. It then asks all four queries for the Monday kMonday, and expects start and end of -1
 * when nothing applies. The zones are read in list order: minutes add up across zones, while start
 * and end come from the last zone that has an interval applying. Two further tests check dates
 * whose calendar slot differs, and the lookup from an employee to his group.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/DataInterface.h"

using namespace model;
using platform::EncodeDate;
using platform::EncodeTime;

namespace {

// -1 has every bit set, so each day bit, the holiday bit included, counts as set.
constexpr int32_t kEveryDay = -1;
constexpr int32_t kMondayBit = 1 << 0;     // day bit 1
constexpr int32_t kThirdDayBit = 1 << 2;   // day bit 3
// The holiday-type cases treat this bit as holiday work: with it, minutes are planned on a type-15
// date.
constexpr int32_t kHolidayBit = 0x4000;

struct IntervalRow {
  int startH, startM, finishH, finishM;
  int32_t days;
};

struct WindowRow {
  int32_t id;
  // One value fills all slots, so every date gets the same day type.
  uint8_t calendarValue;  // stored in every slot: day type calendarValue + 1
  std::vector<IntervalRow> intervals;
};

struct Case {
  const char* name;
  std::vector<WindowRow> windows;
  // An id with no matching window, such as 99, stands for a zone whose window is missing.
  std::vector<int32_t> zoneTimeIds;  // one zone per entry, in order
  // Each pair is inclusive, so {540, 1080} is 09:00 to 18:00, which is 541 minutes.
  std::vector<std::pair<int, int>> planned;  // inclusive minute ranges
  int start;
  // -1 in start or end means no interval gave a bound.
  int end;
};

// Slots hold the day type minus one, so kType(16) stores 15, and GetWorkMinutes reads it back as
// type 16.
constexpr uint8_t kType(int dayType) { return static_cast<uint8_t>(dayType - 1); }

// 4 March 2024 is a Monday.
const TDateTime kMonday = EncodeDate(2024, 3, 4);

// Windows are added in case order, and each interval's TimeID is the id of its window. Zones only
// name window ids, so the group finds its windows by id at query time and not through Build.
void Build(const Case& c, TTimeWindows& windows, TAccessGroup& group) {
  for (const auto& wr : c.windows) {
    TTimeWindow& w = windows.Add();
    w.ID = wr.id;
    w.Calendar.fill(wr.calendarValue);
    for (const auto& ir : wr.intervals) {
      TTimeIntervalData& d = w.Add();
      d.TimeID = wr.id;
      d.Start = EncodeTime(ir.startH, ir.startM, 0, 0);
      d.Finish = EncodeTime(ir.finishH, ir.finishM, 0, 0);
      d.SetDays(ir.days);
    }
  }
  // Zone order is kept, since the end minute is taken from the last zone that applies.
  for (int32_t id : c.zoneTimeIds) group.Zones.Add().TimeID = id;
}

}  // namespace

// In the "within a zone" row, start is 840 from the first listed interval (14:00), and end is 780
// from the last (13:00). So start can exceed end, and neither is a min or max.
TEST(Schedule, PlannedMinutesStartAndEnd) {
  const Case cases[] = {
      {"one zone 09:00-18:00 on a weekday-type date",
       {{1, kType(16), {{9, 0, 18, 0, kEveryDay}}}}, {1}, {{540, 1080}}, 540, 1080},
      {"interval over midnight plans nothing but gives start and end",
       {{1, kType(16), {{22, 0, 6, 0, kEveryDay}}}}, {1}, {}, 1320, 360},
      {"interval of one minute", {{1, kType(16), {{12, 0, 12, 0, kEveryDay}}}}, {1}, {{720, 720}},
       720, 720},
      {"holiday without holiday work: weekday bit still gives start and end",
       {{1, kType(15), {{9, 0, 18, 0, kMondayBit}}}}, {1}, {}, 540, 1080},
      {"holiday with holiday work but weekday bit clear: minutes only",
       {{1, kType(15), {{9, 0, 18, 0, kHolidayBit}}}}, {1}, {{540, 1080}}, -1, -1},
      {"first zone's window missing: everything from the second zone",
       {{2, kType(16), {{8, 0, 17, 0, kEveryDay}}}}, {99, 2}, {{480, 1020}}, 480, 1020},
      {"window missing between zones is passed over by the end too",
       {{1, kType(16), {{8, 0, 12, 0, kEveryDay}}}, {3, kType(16), {{13, 0, 17, 0, kEveryDay}}}},
       {1, 99, 3}, {{480, 720}, {780, 1020}}, 780, 1020},
      {"two zones: start and end from the last zone, minutes from both",
       {{1, kType(16), {{8, 0, 12, 0, kEveryDay}}}, {2, kType(16), {{13, 0, 17, 0, kEveryDay}}}},
       {1, 2}, {{480, 720}, {780, 1020}}, 780, 1020},
      {"later zone without an applying interval keeps the earlier zone's bounds",
       {{1, kType(16), {{8, 0, 12, 0, kEveryDay}}}, {2, kType(16), {{13, 0, 17, 0, 0}}}}, {1, 2},
       {{480, 720}}, 480, 720},
      {"within a zone: start of the first and end of the last interval in list order",
       {{1, kType(16), {{14, 0, 18, 0, kEveryDay}, {9, 0, 13, 0, kEveryDay}}}}, {1},
       {{540, 780}, {840, 1080}}, 840, 780},
      {"overlapping intervals set the same minutes once",
       {{1, kType(16), {{9, 0, 12, 0, kEveryDay}, {11, 0, 13, 0, kEveryDay}}}}, {1}, {{540, 780}},
       540, 780},
      {"day types 1..14 select that day bit, not the weekday",
       {{1, kType(3), {{9, 0, 10, 0, kThirdDayBit}, {11, 0, 12, 0, kMondayBit}}}}, {1}, {{540, 600}},
       540, 600},
      {"day type 8 reads day bit 8", {{1, kType(8), {{9, 0, 10, 0, 1 << 7}, {11, 0, 12, 0, 1 << 0}}}},
       {1}, {{540, 600}}, 540, 600},
      {"weekday bit clear on a weekday-type date", {{1, kType(16), {{9, 0, 18, 0, ~kMondayBit}}}}, {1},
       {}, -1, -1},
      {"group without zones", {{1, kType(16), {{9, 0, 18, 0, kEveryDay}}}}, {}, {}, -1, -1},
      {"only missing windows", {}, {5, 6}, {}, -1, -1},
      {"whole day", {{1, kType(16), {{0, 0, 23, 59, kEveryDay}}}}, {1}, {{0, 1439}}, 0, 1439},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTimeWindows windows;
    TAccessGroup group;
    Build(c, windows, group);
    TWorkMinutes expected;
    // Expands each inclusive range into bits; an empty planned list leaves every bit clear.
    for (auto [from, to] : c.planned) {
      for (int m = from; m <= to; ++m) expected.set(m);
    }
    EXPECT_EQ(group.GetWorkMinutes(kMonday, windows), expected);
    // The count must equal the set bits of the same minutes, for example 481 for 08:00 to 16:00.
    EXPECT_EQ(group.GetWorkMinutesCount(kMonday, windows), static_cast<int>(expected.count()));
    EXPECT_EQ(group.GetDayStartMinute(kMonday, windows), c.start);
    EXPECT_EQ(group.GetDayEndMinute(kMonday, windows), c.end);
  }
}

// The calendar slot of the date decides the day type; seconds of the interval bounds are dropped.
TEST(Schedule, DayTypeComesFromTheDatesCalendarSlot) {
  TTimeWindows windows;
  TTimeWindow& w = windows.Add();
  w.ID = 7;
  w.Calendar.fill(kType(16));
  // Month 1 with day 29 marks February, so months count from 0 here; month 11 is December.
  w.SetDayType(1, 29, kType(15));  // 29 February is a holiday
  w.SetDayType(11, 31, kType(2));  // 31 December uses day bit 2
  TTimeIntervalData& d = w.Add();
  // Start 09:00:59.999 falls in minute 540 and finish 09:01:30 in minute 541, so the interval
  // covers minutes 540 and 541.
  d.Start = EncodeTime(9, 0, 59, 999);
  d.Finish = EncodeTime(9, 1, 30, 0);
  d.SetDays(kMondayBit | (1 << 3));  // Monday and day bit 4 (Thursday)
  TAccessGroup group;
  group.Zones.Add().TimeID = 7;

  // Thursday 29 February 2024: holiday without holiday work, weekday bit set.
  const TDateTime leapDay = EncodeDate(2024, 2, 29);
  // The holiday type without the holiday bit plans no minutes. Thursday's bit 4 still yields start
  // 540 and end 541.
  EXPECT_EQ(group.GetWorkMinutesCount(leapDay, windows), 0);
  EXPECT_EQ(group.GetDayStartMinute(leapDay, windows), 540);
  EXPECT_EQ(group.GetDayEndMinute(leapDay, windows), 541);
  // Thursday 1 February 2024, type 16: the weekday's bit 4 applies; 09:00:59-09:01:30 is 2 minutes.
  const TDateTime feb1 = EncodeDate(2024, 2, 1);
  EXPECT_EQ(group.GetWorkMinutesCount(feb1, windows), 2);
  // Tuesday 31 December 2024, type 2: day bit 2 is clear although day bit 1 is set.
  EXPECT_EQ(group.GetWorkMinutesCount(EncodeDate(2024, 12, 31), windows), 0);
  // Type 2 reads only day bit 2, which is clear here, so no interval applies and the result is -1.
  EXPECT_EQ(group.GetDayStartMinute(EncodeDate(2024, 12, 31), windows), -1);
  // The time of day of the date argument does not matter.
  EXPECT_EQ(group.GetDayStartMinute(feb1 + 0.75, windows), 540);
}

// An employee reaches his schedule through his access group.
TEST(Schedule, EmployeeScheduleThroughTheDomain) {
  TDomain domain;
  TTimeWindow& w = domain.TimeWindows.Add();
  w.ID = 3;
  w.Calendar.fill(kType(16));
  TTimeIntervalData& d = w.Add();
  d.Start = EncodeTime(9, 0, 0, 0);
  d.Finish = EncodeTime(18, 0, 0, 0);
  TAccessGroup& g = domain.AccessGroups.Add();
  g.ID = 10;
  g.Zones.Add().TimeID = 3;
  TEmployee& e = domain.Employees.Add();
  e.Schedule = 10;

  // Finds the group whose ID equals the employee's Schedule value, 10 here. A null result would
  // fail the ASSERT before any dereference.
  auto group = e.AccessGroup(domain.AccessGroups);
  ASSERT_NE(group, nullptr);
  // 09:00 to 18:00 inclusive gives 1080 - 540 + 1 = 541. No SetDays call is made here, yet the
  // test expects every minute on the Monday.
  EXPECT_EQ(group->GetWorkMinutesCount(kMonday, domain.TimeWindows), 541);
}
