/*
 * Checks the date model of platform/DateTime: a TDateTime counts days from 30 December 1899, and
 * its fraction is the time of day. The tests pin known day numbers and decode them back, and walk
 * every day across four centuries. They also cover negative values, millisecond rounding and the
 * TTimeStamp form, which holds milliseconds in the day and days with 1 January 0001 as day 1.
 * Weekdays, DaysBetween and a clock fixed by ScopedClock are checked last.
 */
#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "tests/common/ScopedClock.h"

using namespace platform;

TEST(DateTime, EncodeDecodeDates) {
  struct Case {
    int y, m, d;
    double value;
  } cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 31, 1},     {1900, 1, 1, 2},      {1899, 12, 29, -1},
      {1800, 1, 1, -36522},  {2000, 2, 29, 36585},  {2024, 3, 1, 45352},  {2026, 12, 12, 46368},
      {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
  };
  // Each case goes both ways: encoding gives the day number, and decoding it gives the same year,
  // month and day back. For example, 1900-1-1 is 2 because 30 and 31 December 1899 are 0 and 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    EXPECT_DOUBLE_EQ(EncodeDate(c.y, c.m, c.d), c.value);
    int y, m, d;
    DecodeDate(c.value, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
  // The Try forms answer false for a date or time no calendar holds, such as 29 February 1900,
  // year 0, hour 24 or 1000 ms; EncodeDate throws std::out_of_range instead.
  TDateTime r = 0;
  EXPECT_FALSE(TryEncodeDate(2005, 2, 29, r));
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, r));
  EXPECT_TRUE(TryEncodeDate(2004, 2, 29, r));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, r));
  EXPECT_FALSE(TryEncodeDate(10000, 1, 1, r));
  EXPECT_FALSE(TryEncodeDate(2020, 13, 1, r));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, r));
  EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, r));
  EXPECT_THROW(EncodeDate(2021, 2, 29), std::out_of_range);
}

TEST(DateTime, EveryDayRoundTripsOverFourCenturies) {
  int y0, m0, d0;
  // 1700 is not a leap year, so the day before its first day must decode into 1699. The loop then
  // crosses 1700, 1800 and 1900, which have no 29 February, and the leap year 2000.
  DecodeDate(EncodeDate(1700, 1, 1) - 1, y0, m0, d0);
  EXPECT_EQ(y0, 1699);
  for (int day = static_cast<int>(EncodeDate(1700, 1, 1)); day <= EncodeDate(2101, 1, 1); ++day) {
    int y, m, d;
    DecodeDate(day, y, m, d);
    ASSERT_DOUBLE_EQ(EncodeDate(y, m, d), day);
  }
}

TEST(DateTime, NegativeDatesKeepTheTimeOfDay) {
  // 29 December 1899, 06:00 is -1.25: the sign applies to the whole value, the time is still 6 h.
  const TDateTime v = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  EXPECT_DOUBLE_EQ(v, -1.25);
  int y, m, d, h, n, s, z;
  DecodeDate(v, y, m, d);
  DecodeTime(v, h, n, s, z);
  EXPECT_EQ((std::array{y, m, d, h, n, s, z}), (std::array{1899, 12, 29, 6, 0, 0, 0}));
  // The wire form splits -1.25 into 21600000 ms (6 h) and day 693593, one less than the 693594 of
  // day 0.
  EXPECT_EQ(DateTimeToTimeStamp(v), (TTimeStamp{21600000, 693593}));
  EXPECT_DOUBLE_EQ(TimeStampToDateTime({21600000, 693593}), -1.25);
  EXPECT_DOUBLE_EQ(DateOf(v), -1);
  EXPECT_DOUBLE_EQ(TimeOf(v), 0.25);
}

TEST(DateTime, MillisecondRoundingCarriesIntoTheNextDay) {
  // 86399999.6 ms rounds to 86400000, a whole day, so the last instant of 29 February decodes as 1
  // March 0:00:00.000 and never as 1000 ms.
  const TDateTime almostMidnight = EncodeDate(2024, 2, 29) + 86399999.6 / kMSecsPerDay;
  int y, m, d, h, n, s, z;
  DecodeDate(almostMidnight, y, m, d);
  DecodeTime(almostMidnight, h, n, s, z);
  EXPECT_EQ((std::array{y, m, d, h, n, s, z}), (std::array{2024, 3, 1, 0, 0, 0, 0}));

  // 23:59:59.059, the end of a report day, survives the trip through the wire form.
  const TDateTime end = EncodeDateTime(2024, 3, 31, 23, 59, 59, 59);
  const TTimeStamp ts = DateTimeToTimeStamp(end);
  EXPECT_EQ(ts.Time, 86399059);
  EXPECT_EQ(ts.Date, 693594 + static_cast<int>(EncodeDate(2024, 3, 31)));
  DecodeTime(TimeStampToDateTime(ts), h, n, s, z);
  EXPECT_EQ((std::array{h, n, s, z}), (std::array{23, 59, 59, 59}));
  EXPECT_DOUBLE_EQ(TimeStampToMSecs(ts), ts.Date * 86400000.0 + 86399059);
  TTimeStamp back;
  ASSERT_TRUE(MSecsToTimeStamp(TimeStampToMSecs(ts), back));
  EXPECT_EQ(back, ts);
  // A negative millisecond count has no time stamp.
  EXPECT_FALSE(MSecsToTimeStamp(-1, back));
}

TEST(DateTime, WeekdaysAndDaysBetween) {
  // 1 January 2024 was a Monday; 30 December 1899 a Saturday.
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 1, 1)), 1);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 1, 7)), 7);
  // DayOfTheWeek counts from Monday as 1, DayOfWeek from Sunday as 1.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);
  EXPECT_EQ(DayOfTheWeek(0), 6);
  EXPECT_EQ(DayOfTheWeek(-1.5), 5);  // Friday 29 December 1899, noon
  // DaysBetween counts whole days in either argument order: 1 February to 1 March 2024 is 29, and
  // 0.99 more does not make 30.
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 2, 1), EncodeDate(2024, 3, 1) + 0.99), 29);
  EXPECT_EQ(DaysBetween(1.75, 1.0), 0);
}

TEST(DateTime, InjectedClock) {
  {
    testcommon::ScopedClock clock(EncodeDateTime(2026, 5, 17, 10, 30, 0, 0));
    EXPECT_EQ(CurrentYear(), 2026);
    EXPECT_DOUBLE_EQ(Today(), EncodeDate(2026, 5, 17));
  }
  EXPECT_GT(CurrentYear(), 2000);  // the system clock again
}
