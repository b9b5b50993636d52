#pragma once
// Dates and times cross between the program's date-time values (days since 30 December 1899)
// and Qt's pickers here.
#include <QDate>
#include <QTime>

#include "platform/DateTime.h"

namespace app {

inline QDate ToQDate(platform::TDateTime value) {
  int y = 0, m = 0, d = 0;
  platform::DecodeDate(value, y, m, d);
  return QDate(y, m, d);
}

inline platform::TDateTime FromQDate(const QDate& date) {
  return platform::EncodeDate(date.year(), date.month(), date.day());
}

// The time of day of a value, to the millisecond.
inline QTime ToQTime(platform::TDateTime value) {
  return QTime::fromMSecsSinceStartOfDay(platform::DateTimeToTimeStamp(value).Time);
}

inline platform::TDateTime FromQTime(const QTime& time) {
  return static_cast<double>(time.msecsSinceStartOfDay()) / platform::kMSecsPerDay;
}

}  // namespace app
