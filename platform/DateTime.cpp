/*
 * Converts between calendar fields, the day-count-plus-fraction TDateTime and the TTimeStamp form
 * (day number from year 1 plus milliseconds of the day). The Try encoders check ranges and build
 * the value from DaysBeforeYear and the month table; the throwing encoders wrap them. Every
 * decoder, and DayOfWeek, goes through DateTimeToTimeStamp, so rounding to whole milliseconds
 * happens in one place and the date and time parts stay consistent. "Now" comes from a replaceable
 * Clock held under a mutex, and SystemClock reads the local wall time.
 */
#include "platform/DateTime.h"

#include <cmath>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/time.h>

#include "resources/ClientStrings.h"

namespace platform {

namespace {

// Row 0 is a common year and row 1 a leap year, chosen with IsLeapYear; DecodeDate walks the same
// rows.
constexpr int kMonthDays[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Days counted from year 1 to the first of a year (0 for year 1).
int64_t DaysBeforeYear(int year) {
  // Year 1900 gives 1899*365 + 474 - 18 + 4 = 693595.
  const int64_t y = year - 1;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  int dayOfYear = day;
  for (int m = 1; m < month; ++m) dayOfYear += DaysInMonth(year, m);
  // 30 December 1899 gives 693230 + 364 - 693594 = 0, and 1 January 1900 gives 693595 + 1 - 693594
  // = 2.
  result = static_cast<TDateTime>(DaysBeforeYear(year) + dayOfYear - kDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 ||
      msec >= 1000)
    return false;
  // 12:00:00.000 gives 43200000 / 86400000 = 0.5.
  result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / kMSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r = 0;
  if (!TryEncodeDate(year, month, day, r)) throw std::out_of_range(std::string(res::kBadDateArguments));
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime r = 0;
  if (!TryEncodeTime(hour, min, sec, msec, r))
    throw std::out_of_range(std::string(res::kBadTimeArguments));
  return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  // For a negative date the time is subtracted, so that date -1 with time 0.25 gives -1.25, which
  // is 06:00 on 29 December 1899.
  return date < 0 ? date - time : date + time;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // Round to whole milliseconds first so that the carry into the next day reaches the date too.
  const double ms = std::round(value * kMSecsPerDay);
  const int64_t total = static_cast<int64_t>(ms);
  const int64_t days = total / kMSecsPerDay;  // truncates toward zero, like the date part
  int64_t rest = total % kMSecsPerDay;
  // For -1.25, total is -108000000, days is -1 and rest is -21600000, which becomes 21600000,
  // giving Date 693593 and Time 06:00.
  if (rest < 0) rest = -rest;
  TTimeStamp ts;
  ts.Date = static_cast<int32_t>(kDateDelta + days);
  ts.Time = static_cast<int32_t>(rest);
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& ts) {
  return ComposeDateTime(static_cast<TDateTime>(ts.Date - kDateDelta),
                         static_cast<TDateTime>(ts.Time) / kMSecsPerDay);
}

double TimeStampToMSecs(const TTimeStamp& ts) {
  return static_cast<double>(ts.Date) * kMSecsPerDay + ts.Time;
}

bool MSecsToTimeStamp(double msecs, TTimeStamp& ts) {
  // The upper bound keeps total / kMSecsPerDay within int32 for ts.Date.
  if (!std::isfinite(msecs) || msecs < 0 || msecs >= 2147483647.0 * kMSecsPerDay) return false;
  const int64_t total = static_cast<int64_t>(msecs);
  ts.Date = static_cast<int32_t>(total / kMSecsPerDay);
  ts.Time = static_cast<int32_t>(total % kMSecsPerDay);
  return true;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int64_t d = DateTimeToTimeStamp(value).Date;  // days, 1 January 0001 = 1
  if (d <= 0) {
    year = month = day = 0;
    return;
  }
  // Walk 400-, 100-, 4- and 1-year cycles from 1 January of year 1.
  d -= 1;
  int64_t y = 1;
  int64_t n = d / 146097;
  y += n * 400;
  d %= 146097;
  n = d / 36524;
  // On the last day of a 400-year cycle, d / 36524 is 4. For example, d = 146096 is clamped to n =
  // 3 and ends as day 366 of year 400.
  if (n == 4) n = 3;
  y += n * 100;
  d -= n * 36524;
  n = d / 1461;
  y += n * 4;
  d %= 1461;
  n = d / 365;
  // The fourth year of a 4-year cycle is the leap one, so its last day gives n = 4 and is clamped
  // in the same way.
  if (n == 4) n = 3;
  y += n;
  d -= n * 365;
  year = static_cast<int>(y);
  const int leap = IsLeapYear(year) ? 1 : 0;
  int m = 0;
  while (d >= kMonthDays[leap][m]) d -= kMonthDays[leap][m++];
  month = m + 1;
  day = static_cast<int>(d) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  int32_t t = DateTimeToTimeStamp(value).Time;
  hour = t / 3600000;
  t %= 3600000;
  min = t / 60000;
  t %= 60000;
  sec = t / 1000;
  msec = t % 1000;
}

TDateTime DateOf(TDateTime value) { return std::trunc(value); }

TDateTime TimeOf(TDateTime value) { return std::fabs(value - std::trunc(value)); }

int DayOfWeek(TDateTime value) {
  // Day 1 of the time stamp (1 January 0001) was a Monday; Sunday = 1 here.
  const int64_t d = DateTimeToTimeStamp(value).Date;
  int r = static_cast<int>(d % 7);
  // Negative day numbers leave a negative remainder, and adding 7 brings it back into 0..6.
  if (r < 0) r += 7;
  return r + 1;
}

int DayOfTheWeek(TDateTime value) {
  const int w = DayOfWeek(value);  // Sunday = 1
  return w == 1 ? 7 : w - 1;
}

int DaysBetween(TDateTime a, TDateTime b) {
  // Compare in whole milliseconds so that exactly one day apart counts as one.
  const double ms = std::fabs(std::round(a * kMSecsPerDay) - std::round(b * kMSecsPerDay));
  return static_cast<int>(ms / kMSecsPerDay);
}

TDateTime SystemClock::Now() const {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm local{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  // tm_sec may be 60 during a leap second, and EncodeTime would throw on it, so it is clamped to
  // 59.
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

namespace {
std::mutex gClockMutex;
std::shared_ptr<const Clock> gClock = std::make_shared<SystemClock>();
}  // namespace

void SetClock(std::shared_ptr<const Clock> clock) {
  std::lock_guard lock(gClockMutex);
  gClock = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

TDateTime Now() {
  std::shared_ptr<const Clock> c;
  {
    std::lock_guard lock(gClockMutex);
    c = gClock;
  }
  // Now runs outside the lock on the copied pointer, so a concurrent SetClock cannot destroy the
  // clock while it is in use.
  return c->Now();
}

TDateTime Today() { return DateOf(Now()); }

int CurrentYear() {
  int y, m, d;
  DecodeDate(Now(), y, m, d);
  return y;
}

}  // namespace platform
