#pragma once
// Date-time values as the server and the reports count them: whole days since 30 December 1899
// plus the fraction of the day. A negative value counts days backwards while its fraction is still
// the time of day (-1.25 is 29 December 1899, 06:00).
#include <cstdint>
#include <memory>

namespace platform {

using TDateTime = double;

inline constexpr int32_t kMSecsPerDay = 86400000;
// Days from 1 January of year 1 to 30 December 1899 (the day number of the time stamp form).
inline constexpr int32_t kDateDelta = 693594;

// The wire form of a date-time: a day number counted from year 1 (1 January 0001 is day 1) and
// the milliseconds of the day.
struct TTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight, 0..86399999
  int32_t Date = 0;  // kDateDelta + whole days of the date-time
  friend bool operator==(const TTimeStamp&, const TTimeStamp&) = default;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Range-checked encoders; false leaves the result untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
// Throwing forms for callers that pass trusted values (std::out_of_range on bad input).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// The date and the time parts are decoded through the time stamp, so a value a fraction of a
// millisecond before midnight rounds to 00:00:00.000 of the next day for both.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);

TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& ts);
// The time stamp as one count of milliseconds (Date * 86400000 + Time), as a double.
double TimeStampToMSecs(const TTimeStamp& ts);
// Inverse of TimeStampToMSecs; false when the count is outside the representable dates.
bool MSecsToTimeStamp(double msecs, TTimeStamp& ts);

// Combines a date part and a time-of-day fraction the way negative dates need it.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Whole-day part (the date at 00:00) and the time-of-day part (0 <= t < 1).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Monday = 1 ... Sunday = 7.
int DayOfTheWeek(TDateTime value);
// Sunday = 1 ... Saturday = 7, the older counting some callers use.
int DayOfWeek(TDateTime value);
// Whole days between two values, always >= 0; a partial day does not count.
int DaysBetween(TDateTime a, TDateTime b);

// The source of "now". Tests install a fixed clock (tests/common/ScopedClock.h); the program
// uses the system's local time.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TDateTime Now() const = 0;
};

class SystemClock : public Clock {
 public:
  TDateTime Now() const override;
};

// SetClock(nullptr) restores the system clock.
void SetClock(std::shared_ptr<const Clock> clock);

TDateTime Now();
TDateTime Today();
int CurrentYear();

}  // namespace platform
