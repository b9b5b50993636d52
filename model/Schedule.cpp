// Schedule evaluation of an access group: which minutes of a date are planned working time and
// where the planned day starts and ends.
#include "model/DataInterface.h"

namespace model {

namespace {

constexpr int kHolidayType = 15;
constexpr int kWeekdayType = 16;

// Which rule decides whether an interval applies. The planned minutes of a holiday follow the
// interval's holiday permission, while its start and end follow the weekday.
enum class Use { Minutes, Bounds };

// Month, day of the month and weekday (Monday = 1) of a date.
struct DateInfo {
  int month = 0;
  int day = 0;
  int weekday = 0;
};

DateInfo InfoOf(TDateTime date) {
  DateInfo info;
  int year = 0;
  platform::DecodeDate(date, year, info.month, info.day);
  info.weekday = platform::DayOfTheWeek(date);
  return info;
}

bool Applies(const TTimeIntervalData& interval, int dayType, int weekday, Use use) {
  if (dayType >= 1 && dayType <= 14) return interval.Day(dayType);
  if (dayType == kHolidayType) return use == Use::Minutes ? interval.HolidayWork() : interval.Day(weekday);
  if (dayType == kWeekdayType) return interval.Day(weekday);
  return false;  // a calendar value outside the known types plans nothing
}

// Calls f(interval) for every interval of every zone's window that applies on the date, zone by
// zone in the group's order; zones whose window is missing are passed over. Within a zone the
// intervals come in list order, or reversed when reverse is set.
template <class F>
void ForEachApplying(const TAccessGroup& group, const TTimeWindows& windows, TDateTime date, Use use,
                     bool reverse, F f) {
  const DateInfo info = InfoOf(date);
  for (const auto& zone : group.Zones) {
    const int w = windows.IndexOfID(zone->TimeID);
    if (w < 0) continue;
    const TTimeWindow& window = windows.Items(w);
    const int dayType = window.GetDayType(info.month - 1, info.day) + 1;
    const int n = window.Count();
    for (int k = 0; k < n; ++k) {
      const TTimeIntervalData& interval = window.Items(reverse ? n - 1 - k : k);
      if (Applies(interval, dayType, info.weekday, use)) f(interval);
    }
  }
}

}  // namespace

TWorkMinutes TAccessGroup::GetWorkMinutes(TDateTime date, const TTimeWindows& windows) const {
  TWorkMinutes minutes;
  ForEachApplying(*this, windows, date, Use::Minutes, false, [&](const TTimeIntervalData& interval) {
    // Intervals do not wrap over midnight: a finish before the start plans nothing.
    const int last = MinutesOfDay(interval.Finish);
    for (int m = MinutesOfDay(interval.Start); m <= last; ++m) minutes.set(static_cast<std::size_t>(m));
  });
  return minutes;
}

int TAccessGroup::GetWorkMinutesCount(TDateTime date, const TTimeWindows& windows) const {
  return static_cast<int>(GetWorkMinutes(date, windows).count());
}

// The start of the first applying interval of the last zone that has one; not a minimum.
int TAccessGroup::GetDayStartMinute(TDateTime date, const TTimeWindows& windows) const {
  int start = -1;
  ForEachApplying(*this, windows, date, Use::Bounds, true,
                  [&](const TTimeIntervalData& interval) { start = MinutesOfDay(interval.Start); });
  return start;
}

// The finish of the last applying interval of the last zone that has one; not a maximum. A zone
// without its window is passed over here too, so a real start never pairs with an end of -1.
int TAccessGroup::GetDayEndMinute(TDateTime date, const TTimeWindows& windows) const {
  int end = -1;
  ForEachApplying(*this, windows, date, Use::Bounds, false,
                  [&](const TTimeIntervalData& interval) { end = MinutesOfDay(interval.Finish); });
  return end;
}

}  // namespace model
